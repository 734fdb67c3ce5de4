// SPDX-License-Identifier: MIT
// The UNLZEXE program's command line: --test before anything else, -- ending the options, and
// the DOS form as the front end calls it; --format's records, the batch modes' options, and
// hostile names read back from JSON by python3's json module.
#include <gtest/gtest.h>

#include <sstream>

#include "synthetic_program.h"
#include "tests/support/scratch_dir.h"
#include "tests/tools/test_support.h"
#include "tools/lzformat/lz_format.h"
#include "tools/lzformat/lzexe_file.h"

namespace lzformat {
namespace {

using tools::test::RunTool;

// Checks the exact lines and the exit status of --test: 0 when all files are sound, 1 when one is
// not an LZEXE file, 2 when one cannot be read, 64 for a call without files.
TEST(UnlzexeCliTest, TestModeOptionsAndNames) {
  testsupport::ScratchDir dir;
  const ExeFile exe = test::SyntheticProgram(6000, 41);
  const std::vector<uint8_t> packed = CompressExe(exe).file;
  // A file named like the option itself, which can only be reached behind "--".
  dir.WriteBytes("--test", packed);
  // The name holds ESC and BEL, a terminal title sequence. The expected output shows them as \x1b
  // and \x07, so that a printed name cannot drive the terminal.
  dir.WriteBytes("a\x1B]0;x\x07.exe", packed);
  dir.WriteBytes("PLAIN.EXE", WriteExe(exe));
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string output;
  };
  const std::vector<Case> cases = {
      {.args = {"--test", "--", "--test"},
       .status = 0,
       .output = "--test: ok, LZEXE 0.91, image 6000 bytes\n"},
      {.args = {"--test", "a\x1B]0;x\x07.exe", "PLAIN.EXE"},
       .status = 1,
       .output = "a\\x1b]0;x\\x07.exe: ok, LZEXE 0.91, image 6000 bytes\n"
                 "PLAIN.EXE: not LZEXE file\n"},
      {.args = {"--test", "NONE.EXE", "--test"},  // a second --test is the same option
       .status = 2,
       .output = "NONE.EXE: cannot read: No such file or directory\n"},
      {.args = {"--test"}, .status = 64, .output = "Usage: UNLZEXE --test FILE...\n"},
      {.args = {"--test", "--"}, .status = 64, .output = "Usage: UNLZEXE --test FILE...\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const tools::test::ToolRun run = RunTool(UNLZEXE_BIN, c.args, dir.path());
    EXPECT_EQ(run.exit_code, c.status) << run.output;
    EXPECT_EQ(run.output, c.output);
  }
  // Still the three files written above: --test creates nothing, not even for the missing
  // NONE.EXE.
  EXPECT_EQ(dir.Names().size(), 3u);
}

// With two plain names the first is unpacked into the second; with one name the usage appears on
// standard output. Only the image is compared here, not the header or the relocations.
TEST(UnlzexeCliTest, DosFormWritesTheTarget) {
  testsupport::ScratchDir dir;
  const ExeFile exe = test::SyntheticProgram(6000, 42);
  dir.WriteBytes("PROG.EXE", CompressExe(exe).file);
  const tools::test::ToolRun run = RunTool(UNLZEXE_BIN, {"PROG.EXE", "$NewTmp$.EXE"}, dir.path());
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(ParseExe(dir.ReadBytes("$NewTmp$.EXE")).image, exe.image);
  EXPECT_EQ(RunTool(UNLZEXE_BIN, {"PROG.EXE"}, dir.path()).output,
            "Usage: UNLZEXE NAME.EXE TARGET.EXE\n");
}

// A compressed, a plain, a damaged and a missing file, in each form: the records' fields in
// their order, the statuses as the lines count them.
TEST(UnlzexeCliTest, TestModeRecords) {
  testsupport::ScratchDir dir;
  const std::vector<uint8_t> packed = CompressExe(test::SyntheticProgram(6000, 43)).file;
  dir.WriteBytes("GOOD.EXE", packed);
  dir.WriteBytes("PLAIN.EXE", WriteExe(test::SyntheticProgram(3000, 44)));
  // The first 600 bytes keep the header, so the file is still recognised as version 0.91, while
  // its data is incomplete. The records therefore carry a version but no image size.
  dir.WriteBytes("CUT.EXE", std::vector<uint8_t>(packed.begin(), packed.begin() + 600));
  const std::vector<std::string> files = {"GOOD.EXE", "PLAIN.EXE", "CUT.EXE"};
  // The reason for the damage is taken from the plain line form instead of being spelled out here,
  // which also ties the two forms to the same wording.
  const tools::test::ToolRun line = RunTool(UNLZEXE_BIN, {"--test", "CUT.EXE"}, dir.path());
  // An assertion that ends the test, because the cut below relies on this prefix.
  ASSERT_EQ(line.output.rfind("CUT.EXE: damaged data: ", 0), 0u) << line.output;
  // Drops "CUT.EXE: ", which is 9 characters, and the newline at the end, 10 in all. What remains
  // begins with "damaged data: ".
  const std::string damage = line.output.substr(9, line.output.size() - 10);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string output;
  };
  // A tab-separated record always has five fields, path, status, reason, version and image size,
  // and an unknown one stays empty between its tabs. In JSON an unknown size is null, while an
  // unknown reason or version is an empty string. The second case also puts --format before
  // --test.
  const std::vector<Case> cases = {
      {.args = {"--test", "--format=tsv", "GOOD.EXE", "PLAIN.EXE", "CUT.EXE"},
       .status = 1,
       .output = "GOOD.EXE\tok\t\t0.91\t6000\n"
                 "PLAIN.EXE\tnot-lzexe\tnot LZEXE file\t\t\n"
                 "CUT.EXE\tdamaged\t" +
                 damage + "\t0.91\t\n"},
      {.args = {"--format=json", "--test", "GOOD.EXE", "NONE.EXE"},
       .status = 2,
       .output = R"({"path":"GOOD.EXE","status":"ok","reason":"","version":"0.91",)"
                 R"("image_size":6000})"
                 "\n"
                 R"({"path":"NONE.EXE","status":"unreadable",)"
                 R"("reason":"cannot read: No such file or directory","version":"",)"
                 R"("image_size":null})"
                 "\n"},
      {.args = {"--test", "GOOD.EXE", "PLAIN.EXE"},
       .status = 1,
       .output = "GOOD.EXE: ok, LZEXE 0.91, image 6000 bytes\nPLAIN.EXE: not LZEXE file\n"},
  };
  for (const Case& c : cases) {
    // The second argument names the case, so each one needs at least two.
    SCOPED_TRACE(c.args[1]);
    const tools::test::ToolRun run = RunTool(UNLZEXE_BIN, c.args, dir.path());
    EXPECT_EQ(run.exit_code, c.status) << run.output;
    EXPECT_EQ(run.output, c.output);
  }
  EXPECT_EQ(dir.Names().size(), 3u);
}

// Options that do not go together are refused before anything runs: the usage on standard error
// (checked in tests/e2e), nothing on standard output, nothing written, 64.
TEST(UnlzexeCliTest, BatchOptionsThatDoNotGoTogetherAreRefused) {
  // In order: two destinations at once, --test with either destination, an empty or missing
  // directory value, --format with the two-name DOS form, an unknown or missing format, and batch
  // modes without a file.
  const std::vector<std::vector<std::string>> lines = {
      {"--output-dir=out", "--in-place", "PROG.EXE"},
      {"--test", "--in-place", "PROG.EXE"},
      {"--test", "--output-dir=out", "PROG.EXE"},
      {"--output-dir=", "PROG.EXE"},
      {"--output-dir", "PROG.EXE"},
      {"--format=json", "PROG.EXE", "OUT.EXE"},
      {"--in-place", "--format=xml", "PROG.EXE"},
      {"--in-place", "--format", "PROG.EXE"},
      {"--output-dir=out"},
      {"--in-place", "--"},
  };
  for (const std::vector<std::string>& args : lines) {
    // A new directory for each line, so that a line wrongly carried out cannot affect the next
    // one.
    testsupport::ScratchDir dir;
    // The directory exists, so an accepted --output-dir=out would leave a file in it and the last
    // check would show it.
    std::filesystem::create_directory(dir.path() / "out");
    const std::vector<uint8_t> packed = CompressExe(test::SyntheticProgram(2000, 45)).file;
    dir.WriteBytes("PROG.EXE", packed);
    std::ostringstream shown;
    for (const std::string& arg : args) shown << arg << ' ';
    SCOPED_TRACE(shown.str());
    const tools::test::ToolRun run = RunTool(UNLZEXE_BIN, args, dir.path());
    EXPECT_EQ(run.exit_code, 64);
    // RunTool captures standard output only; the usage on standard error does not appear here.
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"PROG.EXE", "out"}));
    // Unchanged bytes show that --in-place was not carried out either.
    EXPECT_EQ(dir.ReadBytes("PROG.EXE"), packed);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "out"));
  }
}

// Every record's path and output, decoded by python3's json module, as the names' bytes in hex,
// then the status; a name that is not UTF-8 comes as {"bytes": base64}.
constexpr char kRecordsScript[] = R"py(
import sys, json, base64
def raw(value):
    if value is None:
        return "-"
    data = value.encode() if isinstance(value, str) else base64.b64decode(value["bytes"])
    return data.hex()
with open(sys.argv[1], "rb") as records:
    for line in records:
        record = json.loads(line)
        print(raw(record["path"]), record["status"], raw(record.get("output")))
)py";

// Two lower-case digits per byte, as Python's bytes.hex() prints them. The loop variable is
// unsigned because a byte such as E9 could otherwise be negative and index outside the digits.
std::string Hex(const std::string& bytes) {
  std::ostringstream hex;
  for (const unsigned char c : bytes)
    hex << "0123456789abcdef"[c >> 4] << "0123456789abcdef"[c & 15];
  return hex.str();
}

// The names hold a newline, a byte that is not valid UTF-8, a tab with a quote and a backslash,
// and control sequences, among them C2 9B, the UTF-8 form of a C1 control. Each must survive the
// way through JSON byte for byte, in both batch modes.
TEST(UnlzexeCliTest, HostileNamesComeBackWholeFromJson) {
  testsupport::ScratchDir dir;
  std::filesystem::create_directories(dir.path() / "out");
  const std::vector<uint8_t> packed = CompressExe(test::SyntheticProgram(4000, 46)).file;
  const std::vector<std::string> names = {"line\nbreak.exe", "latin\xe9.EXE", "tab\t\"quote\\.EXE",
                                          "esc\x1b]0;\x07\xc2\x9b.exe"};
  std::vector<std::string> files;
  for (const std::string& name : names) {
    dir.WriteBytes(name, packed);
    files.push_back(name);
  }
  for (const std::string& mode : {std::string("--test"), std::string("--output-dir=out")}) {
    SCOPED_TRACE(mode);
    std::vector<std::string> args = {mode, "--format=json"};
    args.insert(args.end(), files.begin(), files.end());
    const tools::test::ToolRun run = RunTool(UNLZEXE_BIN, args, dir.path());
    ASSERT_EQ(run.exit_code, 0) << run.output;
    // One record per line: a newline left unescaped in the first name would raise the count above
    // four.
    EXPECT_EQ(tools::test::Lines(run.output).size(), names.size()) << run.output;
    dir.Write("records.json", run.output);
    // With -c, Python's sys.argv[0] is "-c", so the file name arrives as sys.argv[1].
    const tools::test::ToolRun python =
        RunTool("/usr/bin/python3", {"-c", kRecordsScript, "records.json"}, dir.path());
    ASSERT_EQ(python.exit_code, 0) << python.output;
    std::string expected;
    for (const std::string& name : names) {
      // A --test record is expected without an output, which the script prints as "-"; the other
      // mode names the file below out/. Records follow the order of the arguments.
      expected += Hex(name) + (mode == "--test" ? " ok -" : " decompressed " + Hex("out/" + name));
      expected += '\n';
    }
    EXPECT_EQ(python.output, expected);
    dir.Write("records.json", "");
  }
  // The same size and seed rebuild the original image, so this proves the files under the hostile
  // names and not just their records.
  for (const std::string& name : names) {
    EXPECT_EQ(ParseExe(dir.ReadBytes("out/" + name)).image, test::SyntheticProgram(4000, 46).image);
  }
}

}  // namespace
}  // namespace lzformat
