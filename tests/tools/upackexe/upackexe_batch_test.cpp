// SPDX-License-Identifier: MIT
// UPACKEXE's batch modes on host paths: their lines, the data behind a packed image (reported
// into a directory, refused in place, where no NAME.OLD would keep it), and their options.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "tests/tools/test_support.h"
#include "tools/upackexe/unpack.h"

namespace upackexe {
namespace {

namespace fs = std::filesystem;
using tools::test::Bytes;
using tools::test::ReadBytes;
using Names = std::vector<std::string>;

const fs::path kTestData = TESTDATA_DIR;
const std::string kUpackexe = UPACKEXE_BIN;

// "N octets (compacté : M octets)", as a line gives the sizes of an unpacked program.
std::string Sizes(const Unpacked& u) {
  return std::to_string(u.exe.size()) + " octets (compacté : " + std::to_string(u.file_size) +
         " octets)";
}

TEST(UpackexeBatch, OneLinePerFileAndTheDataBehindTheImageNeverLostInPlace) {
  // The expected sizes and contents come from running Unpack here on the same bytes the tool is
  // given, so the test checks that the tool and the library agree and holds no fixed figures.
  const Bytes packed = ReadBytes(kTestData / "packed16/RELOCS.EXE");
  const Bytes overlay = ReadBytes(kTestData / "packed18/OVERLAY.EXE");
  const Bytes plain = ReadBytes(kTestData / "RELOCS.EXE");
  const Unpacked unpacked = Unpack(packed).unpacked;
  const Unpacked with_overlay = Unpack(overlay).unpacked;
  // Bytes past the size expected for the packed image: a file of 5000 bytes with an expected size
  // of 4900 would give "100".
  const std::string behind = std::to_string(with_overlay.file_size - with_overlay.expected_size);
  const std::string sizes = Sizes(unpacked);
  const std::string overlay_sizes = Sizes(with_overlay);
  struct Case {
    std::string mode;
    std::string output;
    Names out;
  };
  // The expected lines follow the order of the arguments, since the output is compared whole.
  // OVER.EXE is the file that tells the modes apart: it is unpacked with a notice into a
  // directory, but refused in place.
  const std::vector<Case> cases = {
      {.mode = "--output-dir=out",
       .output = "src/PROG.EXE: décompacté, " + sizes + " -> out/PROG.EXE\n" +
                 "src/OVER.EXE: décompacté, " + overlay_sizes + ", " + behind +
                 " octets de fin de fichier non recopiés -> out/OVER.EXE\n" +
                 "src/PLAIN.EXE: ce fichier n'est pas compacté par EXEPACK.\n" +
                 "src/NONE.EXE: illisible : No such file or directory\n",
       .out = {"OVER.EXE", "PROG.EXE"}},
      {.mode = "--in-place",
       .output = "src/PROG.EXE: décompacté, " + sizes + " -> src/PROG.EXE\n" +
                 "src/OVER.EXE: " + behind +
                 " octets de données en fin de fichier (overlays internes) seraient perdus : il "
                 "ne sera pas décompacté sur place\n" +
                 "src/PLAIN.EXE: ce fichier n'est pas compacté par EXEPACK.\n" +
                 "src/NONE.EXE: illisible : No such file or directory\n",
       .out = {}},
  };
  // Each mode gets a fresh directory, because the in-place run overwrites src/PROG.EXE.
  for (const Case& c : cases) {
    testsupport::ScratchDir dir;
    // The directory exists in both modes, so the in-place run can be shown to leave it empty.
    fs::create_directories(dir.path() / "out");
    dir.WriteBytes("src/PROG.EXE", packed);
    dir.WriteBytes("src/OVER.EXE", overlay);
    dir.WriteBytes("src/PLAIN.EXE", plain);
    // NONE.EXE is never written, which makes it the unreadable file.
    const tools::test::ToolRun run = tools::test::RunTool(
        kUpackexe, {c.mode, "src/PROG.EXE", "src/OVER.EXE", "src/PLAIN.EXE", "src/NONE.EXE"},
        dir.path());
    // One good file does not hide the others: the code is 2 although PROG.EXE was unpacked. The
    // lines for later files also show that a refused file does not end the run.
    EXPECT_EQ(run.exit_code, 2) << c.mode << "\n" << run.output;
    EXPECT_EQ(run.output, c.output) << c.mode;
    EXPECT_EQ(tools::test::ListDir(dir.path() / "out"), c.out) << c.mode;
    // The exact list shows that no backup or temporary file stays beside the sources.
    EXPECT_EQ(tools::test::ListDir(dir.path() / "src"),
              (Names{"OVER.EXE", "PLAIN.EXE", "PROG.EXE"}))
        << c.mode;
    const bool in_place = c.mode == "--in-place";
    EXPECT_EQ(dir.ReadBytes(in_place ? "src/PROG.EXE" : "out/PROG.EXE"), unpacked.exe) << c.mode;
    // OVER.EXE must keep every byte in both modes: in one it is only read, in the other refused.
    EXPECT_EQ(dir.ReadBytes("src/OVER.EXE"), overlay) << c.mode;
    if (!in_place) {
      EXPECT_EQ(dir.ReadBytes("out/OVER.EXE"), with_overlay.exe);
    }
    EXPECT_EQ(dir.ReadBytes("src/PLAIN.EXE"), plain) << c.mode;
  }
}

// The batch options are refused where they do not go together, before anything runs; the DOS
// form keeps its own usage on standard output.
TEST(UpackexeBatch, OptionsThatDoNotGoTogetherAreRefused) {
  // In order: both modes at once, an empty directory name, a missing one, a value given to a plain
  // switch, and two lines that name no file, the second ending in a bare "--".
  const std::vector<std::vector<std::string>> lines = {
      {"--output-dir=out", "--in-place", "PROG.EXE"},
      {"--output-dir=", "PROG.EXE"},
      {"--output-dir", "PROG.EXE"},
      {"--in-place=yes", "PROG.EXE"},
      {"--in-place"},
      {"--output-dir=out", "--"},
  };
  const Bytes packed = ReadBytes(kTestData / "packed16/RELOCS.EXE");
  for (const std::vector<std::string>& args : lines) {
    testsupport::ScratchDir dir;
    // With the directory present, the lines that name it cannot be refused because it is missing.
    fs::create_directory(dir.path() / "out");
    dir.WriteBytes("PROG.EXE", packed);
    std::ostringstream shown;
    // The joined arguments go into the trace, so a failed check tells which line caused it.
    for (const std::string& arg : args) shown << arg << ' ';
    SCOPED_TRACE(shown.str());
    const tools::test::ToolRun run = tools::test::RunTool(kUpackexe, args, dir.path());
    // A refused command line gives 64, distinct from the 2 of a run in which some files failed.
    EXPECT_EQ(run.exit_code, 64);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(dir.Names(), (Names{"PROG.EXE", "out"}));
    // PROG.EXE is a valid packed file, so unchanged bytes show that the refusal came before any
    // in-place work.
    EXPECT_EQ(dir.ReadBytes("PROG.EXE"), packed);
  }
}

}  // namespace
}  // namespace upackexe
