// SPDX-License-Identifier: MIT
// Host names that code page 437 cannot spell, or that hold what a DOS name cannot, as a user
// meets them: PAKSCAN lists each once by its stand-in and nothing of the name reaches the
// terminal as a control; PACKDESK compresses and decompresses such a file with our own outside
// programs, started through command.com.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

struct Hostile {
  const char* what;
  std::string host;
  std::string dos;  // as DOS reports it, and PAKSCAN lists it
};

const Hostile kHostile[] = {
    {.what = "smiley", .host = "\xE2\x98\xBA.EXE", .dos = "{E298BA}.EXE"},
    {.what = "line feed glyph", .host = "B\xE2\x97\x99.EXE", .dos = "B{E29799}.EXE"},
    {.what = "note", .host = "\xE2\x99\xAA.EXE", .dos = "{E299AA}.EXE"},
    {.what = "bullet", .host = "\xE2\x80\xA2.EXE", .dos = "{E280A2}.EXE"},
    {.what = "left arrow", .host = "\xE2\x86\x90.EXE", .dos = "{E28690}.EXE"},
    {.what = "screen clear", .host = "Y\xE2\x86\x90[2J.EXE", .dos = "Y{E28690}[2J.EXE"},
    {.what = "window title",
     .host = "X\xE2\x86\x90]2;PWNED\xE2\x80\xA2.EXE",
     .dos = "X{E28690}]2;PWNED{E280A2}.EXE"},
    {.what = "house", .host = "\xE2\x8C\x82.EXE", .dos = "{E28C82}.EXE"},
    {.what = "raw escape", .host = "\x1B[2J.EXE", .dos = "{1B}[2J.EXE"},
    {.what = "CJK", .host = "\xE6\x97\xA5\xE6\x9C\xAC.EXE", .dos = "{E697A5E69CAC}.EXE"},
    {.what = "decomposed accent", .host = "CAFE\xCC\x81.EXE", .dos = "CAFE{CC81}.EXE"},
    {.what = "invalid UTF-8", .host = "\xFF\xFE.EXE", .dos = "{FFFE}.EXE"},
    {.what = "question mark", .host = "WHAT?.EXE", .dos = "WHAT{3F}.EXE"},
    {.what = "star", .host = "STAR*.EXE", .dos = "STAR{2A}.EXE"},
    {.what = "backslash", .host = "BACK\\SLASH.EXE", .dos = "BACK{5C}SLASH.EXE"},
};

class HostNames : public Session {
 protected:
  void SetUp() override {
    for (const Hostile& h : kHostile) work_.CopyIn(TESTDATA_DIR "/BIG.EXE", h.host);
    env_["E2E_OUT"] = tools_.File("listing.txt");
  }

  // The working directory as DOS names it, with its closing backslash.
  std::string SpecDir() const {
    std::string dir = "C:";
    for (char c : work_.path().string()) {
      dir += c == '/' ? '\\' : (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return dir + "\\";
  }

  // The listing of all files: heading box, then every name in byte order.
  std::string Listing(const char* line_end) const {
    std::string heading = "All files matching *.EXE in " + SpecDir() + " listed";
    std::string rule;
    for (size_t i = 0; i < heading.size() + 2; ++i) rule += "─";
    std::string text = "┌" + rule + "┐" + line_end + "│ " + heading + " │" + line_end + "└" + rule +
                       "┘" + line_end;
    std::vector<std::string> names;
    for (const Hostile& h : kHostile) names.push_back(h.dos);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) text += "not compressed - " + name + line_end;
    return text;
  }
};

TEST_F(HostNames, PakscanListsEveryNameOnceAndNoNameActsOnTheTerminal) {
  StartCommand({bin_ + "/pakscan"});
  EXPECT_EQ(Finish(), 0);
  const Terminal& t = *term_;
  EXPECT_TRUE(ShowsRows(t, 1, Listing("\n")));
  EXPECT_EQ(t.CursorRow(), 4 + static_cast<int>(std::size(kHostile)));
  EXPECT_EQ(t.bells(), 0);
  EXPECT_EQ(t.output().find("\x1B]"), std::string::npos) << "a window title sequence";
  EXPECT_EQ(t.output().find("\x1B[2J"), t.output().rfind("\x1B[2J")) << "a second screen clear";

  HeadlessRun run = RunHeadless({bin_ + "/pakscan"}, work_.path(), env_, "", 30s);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, Listing("\r\n"));
}

// Each named as the user sees it listed, and one by the very host name typed on the command line;
// every file keeps the host file's own spelling, letter case included.
TEST_F(HostNames, PackdeskCompressesAndDecompressesThemWithOurOwnTools) {
  const struct {
    const char* what;
    std::string argument;
    std::string stem;  // the host file's, before and after
    std::string shown;
  } cases[] = {
      {.what = "listed name",
       .argument = "Y{E28690}[2J",
       .stem = "Y\xE2\x86\x90[2J",
       .shown = "Y{E28690}[2J.exe"},
      {.what = "typed host name",
       .argument = "\xE6\x97\xA5\xE6\x9C\xAC",
       .stem = "\xE6\x97\xA5\xE6\x9C\xAC",
       .shown = "{E697A5E69CAC}.exe"},
      {.what = "accented capital",
       .argument = "PR\xC3\x89",
       .stem = "pr\xC3\xA9",
       .shown = "pr\xC3\xA9.exe"},
      {.what = "a blank", .argument = "my game", .stem = "my game", .shown = "my{20}game.exe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : work_.Names()) std::filesystem::remove(work_.File(name));
    work_.CopyIn(TESTDATA_DIR "/RELOCS.EXE", c.stem + ".exe");

    Start("packdesk", {c.argument});
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(term_->Row(1), " COMPRESS " + c.shown);
    EXPECT_EQ(term_->Row(5), "Passage de 5120 à 854 octets.");
    EXPECT_EQ(work_.Names(), std::vector<std::string>{c.stem + ".exe"});
    EXPECT_EQ(Signature(work_.File(c.stem + ".exe")), "LZ91");

    Start("packdesk", {c.argument, "/U"});
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(term_->Row(1), " DECOMPRESS " + c.shown);
    EXPECT_NE(term_->Row(16).find("$NewTmp$.EXE was renamed:  " + c.shown), std::string::npos)
        << term_->Screen();
    EXPECT_EQ(work_.Names(), (std::vector<std::string>{c.stem + ".exe", c.stem + ".olz"}));
    EXPECT_EQ(Signature(work_.File(c.stem + ".olz")), "LZ91");
    EXPECT_EQ(std::filesystem::file_size(work_.File(c.stem + ".exe")), 5104u);
  }
}

// The command interpreter finds a program by the DOS name of its host name.
TEST_F(HostNames, CommandComFindsProgramsAsDosDoes) {
  ScriptOnPath("pr\xC3\xA9", "#!/bin/sh\necho accented\n");
  ScriptOnPath("\xE6\x97\xA5", "#!/bin/sh\necho cjk\n");
  for (const auto& [name, said] : {std::pair<std::string, std::string>{"PR\xC3\x89", "accented\n"},
                                   {"{E697A5}", "cjk\n"},
                                   {"{e697a5}", "cjk\n"}}) {
    HeadlessRun run = RunHeadless({bin_ + "/../libexec/packdesk/command.com", "/C", name},
                                  work_.path(), env_, "", 30s);
    EXPECT_EQ(run.status, 0) << name;
    EXPECT_EQ(run.out, said) << name;
  }
}

}  // namespace
}  // namespace e2e
