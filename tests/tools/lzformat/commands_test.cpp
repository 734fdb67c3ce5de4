// SPDX-License-Identifier: MIT
// LZEXE and UNLZEXE as the front end runs them: in a directory of files, with answer lines on
// standard input, reading the report back row by row.
#include "tools/lzformat/commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "lz090_writer.h"
#include "screen_rows.h"
#include "synthetic_program.h"
#include "tests/support/scratch_dir.h"
#include "tools/lzformat/lz_format.h"
#include "tools/lzformat/lzexe_file.h"
#include "tools/lzformat/lzexe_text.h"

namespace lzformat {
namespace {

using Bytes = std::vector<uint8_t>;
using test::PhrasesIn;
using test::Rows;
using test::Tokens;

// The front end reads the report from screen rows 4 to 20.
constexpr size_t kMaxReportRows = 12;

Bytes ProgramFile(size_t image, uint32_t seed, size_t trailer = 0) {
  ExeFile exe = test::SyntheticProgram(image, seed);
  exe.trailer = test::RandomBytes(trailer, seed);
  return WriteExe(exe);
}

// A program whose code segment starts like an EXEPACK-packed one: its header of 16 or 18 bytes
// at CS:0 followed by "RB".
Bytes ExepackedFile(uint32_t rb_offset, size_t trailer = 0) {
  ExeFile exe = test::SyntheticProgram(20000, 3);
  // EXEPACK's programs start at its unpacker, right behind the variables that end in "RB", and
  // carry no relocations of their own.
  exe.header.cs = 0x400;
  exe.header.ip = static_cast<uint16_t>(rb_offset + 2);
  exe.relocations.clear();
  std::memcpy(exe.image.data() + 0x4000 + rb_offset, "RB", 2);
  exe.trailer = test::RandomBytes(trailer, 4);
  return WriteExe(exe);
}

struct Report {
  ExitStatus status;
  std::vector<std::string> rows;
  std::string text;
};

Report Lzexe(const testsupport::ScratchDir& dir, const std::string& name,
             const std::string& answers = "") {
  const testsupport::InDirectory here(dir.path());
  std::istringstream in(answers);
  std::ostringstream out;
  const ExitStatus status = RunLzexe(name, in, true, out);
  return {status, Rows(out.str()), out.str()};
}

Report Unlzexe(const testsupport::ScratchDir& dir, const std::string& source,
               const std::string& target) {
  const testsupport::InDirectory here(dir.path());
  std::ostringstream out;
  const ExitStatus status = RunUnlzexe(source, target, out);
  return {status, Rows(out.str()), out.str()};
}

// Every row fits the screen, and the report is short enough to be read back.
void ExpectScreenFit(const Report& run) {
  EXPECT_LE(run.rows.size(), kMaxReportRows) << run.text;
  for (const std::string& row : run.rows) {
    EXPECT_LE(lzexe_text::Columns(row), lzexe_text::kRowColumns) << row;
  }
}

// The first row that holds `phrase`, or an empty text.
std::string RowWith(const Report& run, const std::string& phrase) {
  for (const std::string& row : run.rows) {
    if (row.find(phrase) != std::string::npos) return row;
  }
  return {};
}

size_t Count(const Report& run, const std::string& phrase) {
  return static_cast<size_t>(
      std::count_if(run.rows.begin(), run.rows.end(),
                    [&](const std::string& r) { return r.find(phrase) != std::string::npos; }));
}

TEST(LzexeCommandTest, CompressesInPlaceAndReportsSizes) {
  testsupport::ScratchDir dir;
  const Bytes original = ProgramFile(60000, 1);
  dir.WriteBytes("prog.exe", original);
  const Report run = Lzexe(dir, "PROG");
  ExpectScreenFit(run);
  EXPECT_EQ(run.status, ExitStatus::kDone) << run.text;
  const Bytes packed = dir.ReadBytes("prog.exe");
  EXPECT_EQ(LzSignature(packed), LzVersion::k091);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"prog.exe"});

  const std::vector<std::string> size = Tokens(RowWith(run, "Passage de"));
  ASSERT_GE(size.size(), 5u) << run.text;
  EXPECT_EQ(size[2], std::to_string(original.size()));
  EXPECT_EQ(size[4], std::to_string(packed.size()));
  const std::vector<std::string> gain = Tokens(RowWith(run, "Gain:"));
  ASSERT_GE(gain.size(), 4u) << run.text;
  EXPECT_EQ(gain[1], std::to_string(original.size() - packed.size()));
  const std::string percent =
      std::to_string((original.size() - packed.size()) * 100 / original.size());
  EXPECT_EQ(gain[3], "(" + percent + "%)");
  EXPECT_EQ(Count(run, "assez efficace"), 0u);

  EXPECT_EQ(DecompressExe(packed).exe.image, ParseExe(original).image);
}

TEST(LzexeCommandTest, FindsTheFileWhateverTheNameLooksLike) {
  for (const std::string name : {"SUB\\PROG", "sub/Prog.exe", "./SUB/PROG.EXE", "SUB\\PROG.EXE"}) {
    SCOPED_TRACE(name);
    testsupport::ScratchDir dir;
    dir.WriteBytes("Sub/prog.EXE", ProgramFile(8000, 2));
    const Report run = Lzexe(dir, name);
    EXPECT_EQ(run.status, ExitStatus::kDone) << run.text;
    EXPECT_EQ(LzSignature(dir.ReadBytes("Sub/prog.EXE")), LzVersion::k091);
  }
}

TEST(LzexeCommandTest, RefusalsLeaveTheFileAlone) {
  const Bytes packed = CompressExe(ParseExe(ProgramFile(8000, 5))).file;
  Bytes truncated = ProgramFile(8000, 6);
  truncated.resize(5000);
  ExeFile bad_reloc = ParseExe(ProgramFile(8000, 7));
  bad_reloc.relocations.push_back({0, 0x4000});
  Bytes random_program = WriteExe([] {
    ExeFile e = test::SyntheticProgram(100, 8);
    e.image = test::RandomBytes(3000, 8);
    e.relocations.clear();
    return e;
  }());
  struct Case {
    const char* name;
    Bytes file;
    std::string phrase;  // the row the front end acts on, or a row text for other failures
    ExitStatus status;
  };
  const std::vector<Case> cases = {
      {"not an EXE file", Bytes(500, 'x'), "n'est pas un fichier .EXE.", ExitStatus::kNothingDone},
      {"header cut short", Bytes{'M', 'Z', 1, 0}, "Erreur :", ExitStatus::kFailed},
      {"already compressed", packed, "a déjà été compacté", ExitStatus::kNothingDone},
      {"0.90 compressed", test::WriteLz090(ParseExe(ProgramFile(8000, 9))), "a déjà été compacté",
       ExitStatus::kNothingDone},
      {"file shorter than its header says", truncated, "Fichier tronqué", ExitStatus::kFailed},
      {"relocation outside the image", WriteExe(bad_reloc), "Erreur :", ExitStatus::kFailed},
      {"does not compress", random_program, "assez efficace", ExitStatus::kNothingDone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::ScratchDir dir;
    dir.WriteBytes("PROG.EXE", c.file);
    const Report run = Lzexe(dir, "PROG", "N\nN\n");
    ExpectScreenFit(run);
    EXPECT_EQ(run.status, c.status);
    EXPECT_FALSE(RowWith(run, c.phrase).empty()) << run.text;
    EXPECT_EQ(Count(run, "Sa taille est de"), 0u) << run.text;
    EXPECT_EQ(Count(run, lzexe_text::Question()), 0u) << run.text;
    EXPECT_EQ(dir.ReadBytes("PROG.EXE"), c.file);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"PROG.EXE"});
  }
}

// A refusal that names a long path goes on over the next rows: its end, the verdict, is never
// cut off, and no row is wider than the screen.
TEST(LzexeCommandTest, ALongErrorKeepsItsCause) {
  testsupport::ScratchDir dir;
  const std::string deep = std::string(70, 'd') + "/" + std::string(70, 'e');
  dir.WriteBytes(deep + "/REAL.EXE", ProgramFile(8000, 2));
  std::filesystem::create_symlink(dir.path() / deep / "REAL.EXE", dir.path() / deep / "PROG.EXE");
  const Report run = Lzexe(dir, deep + "/PROG");
  ExpectScreenFit(run);
  EXPECT_EQ(run.status, ExitStatus::kNothingDone);
  // The error's rows after the banner: "Erreur : " on the first, the same width indented on
  // the others; the path is cut where the row is full, being without blanks.
  constexpr size_t kHead = 9;
  ASSERT_GE(run.rows.size(), 2u);
  EXPECT_TRUE(run.rows[1].starts_with("Erreur : ")) << run.text;
  std::string error;
  for (size_t i = 1; i < run.rows.size(); ++i) error += run.rows[i].substr(kHead);
  EXPECT_EQ(error, deep + "/PROG.EXE est un lien symbolique, fichier inchangé.") << run.text;
}

TEST(LzexeCommandTest, MissingFile) {
  testsupport::ScratchDir dir;
  const Report run = Lzexe(dir, "C:NOPE");
  EXPECT_EQ(run.status, ExitStatus::kFailed);
  EXPECT_EQ(PhrasesIn(RowWith(run, "Fichier")), std::vector<std::string>{"Fichier non trouv"})
      << run.text;
  EXPECT_TRUE(dir.Names().empty());
}

TEST(LzexeCommandTest, OverlayQuestion) {
  const Bytes file = ProgramFile(20000, 10, 777);
  const size_t declared = file.size() - 777;
  struct Case {
    const char* name;
    std::string answers;
    bool compresses;
  };
  const std::vector<Case> cases = {
      {"O stops", "O\n", false},         {"o stops", "  o\r\n", false},
      {"end of input stops", "", false}, {"N goes on", "N\n", true},
      {"n goes on", "\tn\r\n", true},    {"other lines are passed over", "x\n\n  \nN\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::ScratchDir dir;
    dir.WriteBytes("OVL.EXE", file);
    const Report run = Lzexe(dir, "OVL", c.answers);
    ExpectScreenFit(run);
    const std::vector<std::string> t = Tokens(RowWith(run, "Sa taille est de"));
    ASSERT_GE(t.size(), 12u) << run.text;
    EXPECT_EQ(t[4], std::to_string(file.size()));
    EXPECT_EQ(t[11], std::to_string(declared));
    EXPECT_EQ(Count(run, lzexe_text::Question()), 1u);
    const Bytes after = dir.ReadBytes("OVL.EXE");
    if (c.compresses) {
      EXPECT_EQ(run.status, ExitStatus::kDone);
      const UnpackedProgram u = DecompressExe(after);
      EXPECT_EQ(u.exe.trailer, Bytes(file.end() - 777, file.end()));
      EXPECT_EQ(Bytes(after.end() - 777, after.end()), Bytes(file.end() - 777, file.end()));
      EXPECT_FALSE(RowWith(run, "Passage de").empty());
    } else {
      EXPECT_EQ(run.status, ExitStatus::kNothingDone);
      EXPECT_EQ(after, file);
      EXPECT_TRUE(RowWith(run, "Passage de").empty());
    }
  }
}

TEST(LzexeCommandTest, ExepackQuestion) {
  for (const uint32_t rb : {0x0Eu, 0x10u}) {
    for (const char* answer : {"O\n", "N\n"}) {
      SCOPED_TRACE(std::to_string(rb) + " " + answer);
      testsupport::ScratchDir dir;
      const Bytes file = ExepackedFile(rb);
      dir.WriteBytes("PK.EXE", file);
      const Report run = Lzexe(dir, "PK", answer);
      ExpectScreenFit(run);
      EXPECT_EQ(Count(run, "avec EXEPACK (c) Microsoft"), 1u) << run.text;
      EXPECT_EQ(Count(run, lzexe_text::Question()), 1u);
      const bool stop = answer[0] == 'O';
      EXPECT_EQ(dir.ReadBytes("PK.EXE") == file, stop);
    }
  }
  // "RB" elsewhere is no EXEPACK signature.
  testsupport::ScratchDir dir;
  dir.WriteBytes("PK.EXE", ExepackedFile(0x12));
  const Report run = Lzexe(dir, "PK");
  EXPECT_EQ(run.status, ExitStatus::kDone);
  EXPECT_EQ(Count(run, "EXEPACK"), 0u);
}

// A program with overlays that EXEPACK packed brings both reports, each with its question, the
// overlay question first: every run that finds the packing reports it with the phrase the front
// end reads, the run after an "N" to the overlay question included, so that the front end can
// offer to unpack. Going on at both compresses the packed file as it is.
TEST(LzexeCommandTest, BothQuestionsWhenBothApply) {
  const Bytes file = ExepackedFile(0x0E, 300);
  struct Case {
    const char* answers;
    size_t questions;
    size_t exepack_reports;
    bool compresses;
  };
  const std::vector<Case> cases = {
      {.answers = "O\n", .questions = 1, .exepack_reports = 0, .compresses = false},
      {.answers = "N\nO\n", .questions = 2, .exepack_reports = 1, .compresses = false},
      {.answers = "N\n", .questions = 2, .exepack_reports = 1, .compresses = false},  // input ends
      {.answers = "N\nN\n", .questions = 2, .exepack_reports = 1, .compresses = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    testsupport::ScratchDir dir;
    dir.WriteBytes("BOTH.EXE", file);
    const Report run = Lzexe(dir, "BOTH", c.answers);
    ExpectScreenFit(run);
    EXPECT_EQ(Count(run, "Sa taille est de"), 1u) << run.text;
    EXPECT_EQ(Count(run, lzexe_text::Question()), c.questions) << run.text;
    EXPECT_EQ(Count(run, "avec EXEPACK (c) Microsoft"), c.exepack_reports) << run.text;
    // The EXEPACK report comes after the overlay question's answer.
    if (c.exepack_reports != 0) {
      const auto overlay = std::find_if(run.rows.begin(), run.rows.end(), [](const std::string& r) {
        return r.find("Sa taille est de") != std::string::npos;
      });
      const auto exepack = std::find_if(run.rows.begin(), run.rows.end(), [](const std::string& r) {
        return r.find("avec EXEPACK (c) Microsoft") != std::string::npos;
      });
      EXPECT_LT(overlay, exepack) << run.text;
    }
    if (c.compresses) {
      EXPECT_EQ(run.status, ExitStatus::kDone) << run.text;
      EXPECT_EQ(DecompressExe(dir.ReadBytes("BOTH.EXE")).exe.image, ParseExe(file).image);
    } else {
      EXPECT_EQ(run.status, ExitStatus::kNothingDone) << run.text;
      EXPECT_EQ(dir.ReadBytes("BOTH.EXE"), file);
    }
  }
}

TEST(UnlzexeCommandTest, WritesTheDecompressedProgram) {
  const ExeFile original = ParseExe(ProgramFile(70000, 12, 99));
  for (const bool old : {false, true}) {
    SCOPED_TRACE(old ? "0.90" : "0.91");
    testsupport::ScratchDir dir;
    const Bytes packed = old ? test::WriteLz090(original) : CompressExe(original).file;
    dir.WriteBytes("prog.exe", packed);
    dir.WriteBytes("$newtmp$.exe", {});  // made empty for it beforehand, in another case
    const Report run = Unlzexe(dir, "PROG.EXE", "$NEWTMP$.EXE");
    EXPECT_EQ(run.status, ExitStatus::kDone) << run.text;
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"$newtmp$.exe", "prog.exe"}));
    EXPECT_EQ(dir.ReadBytes("prog.exe"), packed);
    const ExeFile back = ParseExe(dir.ReadBytes("$newtmp$.exe"));
    EXPECT_EQ(back.image, original.image);
    EXPECT_EQ(back.trailer, original.trailer);
    EXPECT_EQ(back.relocations.size(), original.relocations.size());
    EXPECT_EQ(back.header.header_paras * 16u % 16u, 0u);
    EXPECT_EQ(RowWith(run, "not LZEXE file"), "");
  }
}

TEST(UnlzexeCommandTest, RefusesWithoutWritingTheTarget) {
  Bytes damaged = CompressExe(ParseExe(ProgramFile(20000, 13))).file;
  damaged.resize(damaged.size() - 2);  // cut inside the relocation table's end mark
  struct Case {
    const char* name;
    Bytes file;
    ExitStatus status;
  };
  const std::vector<Case> cases = {
      {"plain EXE", ProgramFile(5000, 14), ExitStatus::kNothingDone},
      {"text", Bytes(100, 'x'), ExitStatus::kNothingDone},
      {"empty", {}, ExitStatus::kNothingDone},
      {"damaged LZEXE file", damaged, ExitStatus::kFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::ScratchDir dir;
    dir.WriteBytes("IN.EXE", c.file);
    const Report run = Unlzexe(dir, "IN.EXE", "OUT.EXE");
    EXPECT_EQ(run.status, c.status);
    const std::string row = RowWith(run, "not LZEXE file");
    EXPECT_FALSE(row.empty()) << run.text;
    EXPECT_LE(row.size(), 80u);
    EXPECT_LE(run.rows.size(), 10u);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"IN.EXE"});
  }
  testsupport::ScratchDir dir;
  const Report missing = Unlzexe(dir, "NONE.EXE", "OUT.EXE");
  EXPECT_EQ(missing.status, ExitStatus::kFailed);
  EXPECT_TRUE(dir.Names().empty());
}

// A target with contents is someone's file: it is never replaced.
TEST(UnlzexeCommandTest, LeavesAnExistingTargetAlone) {
  testsupport::ScratchDir dir;
  const Bytes packed = CompressExe(ParseExe(ProgramFile(20000, 15))).file;
  dir.WriteBytes("PROG.EXE", packed);
  dir.WriteBytes("out.exe", {1, 2, 3});
  const Report run = Unlzexe(dir, "PROG.EXE", "OUT.EXE");
  EXPECT_EQ(run.status, ExitStatus::kNothingDone);
  EXPECT_FALSE(RowWith(run, "OUT.EXE already exists").empty()) << run.text;
  EXPECT_EQ(dir.ReadBytes("out.exe"), (Bytes{1, 2, 3}));
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"PROG.EXE", "out.exe"}));
}

}  // namespace
}  // namespace lzformat
