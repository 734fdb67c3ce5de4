// SPDX-License-Identifier: MIT
// The installed programs as Linux programs: --help and --version, the status of every workflow
// whose outside program is missing, which runs are headless, terminals that cannot address the
// cursor, NO_COLOR, and the note for names that a DOS rule leaves unused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

class HostConventions : public Session {
 protected:
  void Prog(const std::string& testdata, const std::string& name = "PROG.EXE") {
    work_.CopyIn(std::string(TESTDATA_DIR) + "/" + testdata, name);
    SetModificationTime(work_.File(name), TestStamp());
  }
  std::string Program(const std::string& name) const {
    return name == "command.com" ? bin_ + "/../libexec/packdesk/command.com" : bin_ + "/" + name;
  }
  HeadlessRun Headless(const std::vector<std::string>& argv, const std::string& input = "") {
    std::vector<std::string> command = argv;
    command[0] = Program(argv[0]);
    return RunHeadless(command, work_.path(), env_, input, 30s);
  }
};

struct OptionCase {
  std::vector<std::string> argv;  // argv[0] is the installed program's name
  int status;
  std::string out_begins;  // what standard output begins with
};

// --help and --version are answered on standard output with 0; after "--" the same words are
// what the program takes them for without the options: a file name, or no parameter at all.
TEST_F(HostConventions, HelpVersionAndTheEndOfOptions) {
  const std::string kSaved = "COMTOEXE - conversion d'un programme COM en programme EXE\n";
  const std::vector<OptionCase> cases = {
      {{"packdesk", "--help"}, 0, "Usage: packdesk NAME[.EXE]"},
      {{"packdesk", "--version"}, 0, "packdesk 3.00\n"},
      {{"packdesk", "--"}, 0, "PACKDESK v. 3.00\r\n"},
      {{"packdesk", "--", "--help"}, 1, "Can't access file\n"},
      {{"pakscan", "--help"}, 0, "Usage: pakscan [FILESPEC] [/A|/C|/U]"},
      {{"pakscan", "--version"}, 0, "pakscan 3.00\n"},
      {{"pakscan", "--"}, 1, "\r\n\r\n\u250c"},
      {{"pakscan", "--", "--help"}, 1, "\r\n\r\n\u250c"},
      {{"lzexe", "--help"}, 0, "Usage: lzexe NAME"},
      {{"lzexe", "--version"}, 0, "lzexe 3.00\n"},
      {{"lzexe", "--"}, 64, "Usage : LZEXE NOM"},
      {{"lzexe", "--", "--help"}, 2, "LZEXE 0.91 : compactage de --help.EXE\n"},
      {{"unlzexe", "--help"}, 0, "Usage: unlzexe NAME.EXE TARGET.EXE"},
      {{"unlzexe", "--version"}, 0, "unlzexe 3.00\n"},
      {{"unlzexe", "--"}, 64, "Usage: UNLZEXE NAME.EXE TARGET.EXE\n"},
      {{"unlzexe", "--", "--help", "OUT.EXE"}, 2, "UNLZEXE: cannot read --help"},
      {{"upackexe", "--help"}, 0, "Usage: upackexe NAME"},
      {{"upackexe", "--version"}, 0, "upackexe 3.00\n"},
      {{"upackexe", "--"}, 64, "UPACKEXE - d\u00e9compactage des programmes EXEPACK\nUsage"},
      {{"upackexe", "--", "--help"},
       2,
       "UPACKEXE - d\u00e9compactage des programmes EXEPACK\nErreur : fichier --help.EXE"},
      {{"comtoexe", "--help"}, 0, "Usage: comtoexe NAME.COM NAME.EXE"},
      {{"comtoexe", "--version"}, 0, "comtoexe 3.00\n"},
      {{"comtoexe", "--"}, 64, kSaved + "Usage : COMTOEXE"},
      {{"comtoexe", "--", "--help", "X.EXE"}, 2, kSaved + "Erreur : fichier --help introuvable"},
      {{"command.com", "--help"}, 0, "Usage: command.com /C PROGRAM"},
      {{"command.com", "--version"}, 0, "command.com 3.00\n"},
      {{"command.com", "--"}, 1, ""},
      {{"command.com", "--", "/C", "--help"}, 127, "Bad command or file name\n"},
  };
  for (const OptionCase& c : cases) {
    std::string line;
    for (const std::string& word : c.argv) line += word + " ";
    SCOPED_TRACE(line);
    HeadlessRun run = Headless(c.argv);
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    EXPECT_EQ(run.out.substr(0, c.out_begins.size()), c.out_begins) << run.out;
    if (c.status == 0) {
      EXPECT_EQ(run.err, "");
    }
    EXPECT_TRUE(work_.Names().empty());
  }
}

// An option no program knows is refused alike by every program, before anything runs: the
// usage on standard error, nothing on standard output, 64. After "--" the same word is a name.
TEST_F(HostConventions, UnknownOptionsAreRefusedWithTheUsage) {
  const struct {
    std::string program;
    std::string usage;  // what the usage on standard error begins with
  } programs[] = {
      {.program = "packdesk", .usage = "Usage: packdesk NAME"},
      {.program = "pakscan", .usage = "usage: pakscan"},
      {.program = "lzexe", .usage = "Usage: lzexe NAME"},
      {.program = "unlzexe", .usage = "Usage: unlzexe NAME.EXE TARGET.EXE"},
      {.program = "upackexe", .usage = "Usage: upackexe NAME"},
      {.program = "comtoexe", .usage = "Usage: comtoexe NAME.COM NAME.EXE"},
  };
  for (const auto& p : programs) {
    for (const std::string& option : {std::string("--bogus"), std::string("--help=x")}) {
      SCOPED_TRACE(p.program + " " + option);
      HeadlessRun run = Headless({p.program, option, "PROG"});
      EXPECT_EQ(run.status, 64) << run.out << run.err;
      EXPECT_EQ(run.out, "");
      const std::string first = p.program + ": ";
      EXPECT_EQ(run.err.substr(0, first.size()), first) << run.err;
      EXPECT_NE(run.err.find("\n" + p.usage), std::string::npos) << run.err;
      EXPECT_TRUE(work_.Names().empty());
    }
  }
}

// A missing outside program ends every workflow with 4, whatever the screen then shows.
class MissingOutsideProgram : public HostConventions {
 protected:
  // The run's final screen.
  std::string Expect(const std::string& missing, const std::string& testdata,
                     const std::vector<std::string>& args, const std::string& input = "") {
    Prog(testdata, missing == "comtoexe" ? "PROG.COM" : "PROG.EXE");
    std::vector<std::string> others;
    for (const char* tool : {"lzexe", "unlzexe", "upackexe", "comtoexe"}) {
      if (tool != missing) others.push_back(tool);
    }
    OnlyOnPath(others);
    std::vector<std::string> argv = {"packdesk"};
    argv.insert(argv.end(), args.begin(), args.end());
    HeadlessRun run = Headless(argv, input);
    EXPECT_EQ(run.status, 4) << run.out << run.err;
    return run.out;
  }
};

constexpr std::string_view kBadCommand = "Bad command or file name";

TEST_F(MissingOutsideProgram, Compressor) {
  // The empty summary stays as the screen has always shown it.
  const std::string screen = Expect("lzexe", "RELOCS.EXE", {"prog"});
  EXPECT_NE(screen.find(kBadCommand), std::string::npos) << screen;
  EXPECT_NE(screen.find("File given original date and time"), std::string::npos) << screen;
}

TEST_F(MissingOutsideProgram, Unpacker) {
  const std::string screen = Expect("upackexe", "packed16/RELOCS.EXE", {"prog"}, "y");
  EXPECT_NE(screen.find(kBadCommand), std::string::npos) << screen;
}

TEST_F(MissingOutsideProgram, Converter) {
  // No EXE file comes into being, and the access check ends the run.
  const std::string screen = Expect("comtoexe", "HELLO.COM", {"prog.com"});
  EXPECT_EQ(screen.substr(0, 18), "Can't access file\n") << screen;
}

TEST_F(MissingOutsideProgram, Decompressor) {
  const std::string screen = Expect("unlzexe", "RELOCS.EXE", {"prog", "/u"});
  EXPECT_NE(screen.find(kBadCommand), std::string::npos) << screen;
}

// A script's run is headless although the terminal is there: keys from the pipe, the final
// screen into the file, nothing drawn on the terminal.
TEST_F(HostConventions, ScriptInATerminalIsHeadless) {
  Prog("OVERLAY.EXE");
  StartCommand({"/bin/sh", "-c", "printf n | packdesk prog > screen.txt; echo status=$?"});
  ASSERT_TRUE(Await("status=0", 30s));
  EXPECT_EQ(Finish(), 0);
  EXPECT_EQ(term_->output(), "status=0\r\n");
  const std::string screen = work_.Read("screen.txt");
  EXPECT_NE(screen.find("SUMMARY:  PROG.EXE"), std::string::npos) << screen;
  EXPECT_EQ(screen.find('\x1b'), std::string::npos);
  EXPECT_EQ(Signature(work_.File("PROG.EXE")), "LZ91");
}

// Without a controlling terminal the same script gives the same screen and status.
TEST_F(HostConventions, ScriptWithoutATerminalIsHeadless) {
  Prog("OVERLAY.EXE");
  HeadlessRun run = Headless({"packdesk", "prog"}, "n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("SUMMARY:  PROG.EXE"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
}

// A terminal that cannot address the cursor is never taken over: it gets the final screen as
// text, as a headless run writes it.
TEST_F(HostConventions, TerminalWithoutCursorAddressingGetsText) {
  for (const char* term : {"dumb", "no-such-terminal-type"}) {
    SCOPED_TRACE(term);
    for (const std::string& name : work_.Names()) std::filesystem::remove(work_.File(name));
    Prog("RELOCS.EXE");
    env_["TERM"] = term;
    Start("packdesk", {"prog"});
    EXPECT_EQ(Finish(), 0);
    const std::string& out = term_->output();
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
    EXPECT_NE(out.find(" COMPRESS PROG.EXE"), std::string::npos) << out;
    EXPECT_NE(out.find("File given original date and time"), std::string::npos) << out;
    EXPECT_EQ(Signature(work_.File("PROG.EXE")), "LZ91");
  }
}

// NO_COLOR counts only when it holds something: empty, the colour scheme stays.
TEST_F(HostConventions, EmptyNoColorKeepsTheColours) {
  Prog("OVERLAY.EXE");
  StartCommand({"/usr/bin/env", "NO_COLOR=", bin_ + "/packdesk", "prog"});
  ASSERT_TRUE(Await("Should I stop? (Y/N):"));
  EXPECT_TRUE(HasAttribute(*term_, 1, 2, kHiliteColor));
  EXPECT_TRUE(HasAttribute(*term_, 2, 1, kBrightColor));
  term_->Type("y");
  EXPECT_EQ(Finish(), 0);
}

// Names that the shell handed over and that are not used are named on standard error; standard
// output is what the name used alone gives.
TEST_F(HostConventions, UnusedNamesAreNoted) {
  Prog("RELOCS.EXE", "A.EXE");
  Prog("RELOCS.EXE", "B.EXE");
  HeadlessRun both = Headless({"pakscan", "a.exe", "/C", "b.exe"});
  HeadlessRun alone = Headless({"pakscan", "/C", "b.exe"});
  EXPECT_EQ(both.status, 0);
  EXPECT_EQ(both.out, alone.out);
  EXPECT_EQ(both.err,
            "pakscan: only b.exe is used; not used: a.exe; quote a wildcard, as in '*.EXE', to "
            "hand it to pakscan whole\n");
  EXPECT_EQ(alone.err, "");

  HeadlessRun several = Headless({"packdesk", "none.exe", "b.exe", "a.exe"});
  HeadlessRun one = Headless({"packdesk", "none.exe"});
  EXPECT_EQ(several.status, 1);
  EXPECT_EQ(several.out, one.out);
  EXPECT_EQ(several.err,
            "packdesk: only none.exe is used; not used: b.exe a.exe; packdesk works on one file "
            "a run: for f in *.EXE; do packdesk \"$f\"; done\n");
  EXPECT_EQ(one.err, "");
}

}  // namespace
}  // namespace e2e
