// SPDX-License-Identifier: MIT
// Where the installed programs meet the host: names and output that reach the terminal as text
// and never as its commands, keys typed while an outside program runs, Alt keys, and standard
// output that is full, closed or a non-blocking pipe.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

class HostBoundary : public Session {
 protected:
  void Prog(const std::string& testdata) {
    work_.CopyIn(std::string(TESTDATA_DIR) + "/" + testdata, "PROG.EXE");
    SetModificationTime(work_.File("PROG.EXE"), TestStamp());
  }
};

// Host names whose characters stand for the code page 437 bytes 1Bh and 07h: listed, they
// would clear the terminal and set its title if the bytes went out raw.
TEST_F(HostBoundary, PakscanListsNamesWithEscapeBytesWithoutObeyingThem) {
  work_.CopyIn(TESTDATA_DIR "/RELOCS.EXE", "A.EXE");
  work_.CopyIn(TESTDATA_DIR "/RELOCS.EXE", "Y\u2190[2J.EXE");
  work_.CopyIn(TESTDATA_DIR "/RELOCS.EXE", "X\u2190]2;PWNED\u2022.EXE");
  Start("pakscan", {});
  ASSERT_EQ(Finish(), 0);
  const Terminal& t = *term_;
  size_t command = t.output().find("\x1b]");
  EXPECT_EQ(command, std::string::npos)
      << "an operating-system command went out: "
      << testing::PrintToString(t.output().substr(command == std::string::npos ? 0 : command, 40));
  // The heading stands where it was written: nothing cleared the screen after it.
  EXPECT_NE(t.Row(1).find("\u250C"), std::string::npos) << t.Screen();
  EXPECT_NE(t.Row(2).find("All files matching *.EXE"), std::string::npos) << t.Screen();
  EXPECT_NE(t.Screen().find("not compressed - A.EXE"), std::string::npos) << t.Screen();
  EXPECT_NE(t.Screen().find("[2J.EXE"), std::string::npos) << t.Screen();
  EXPECT_NE(t.Screen().find("]2;PWNED"), std::string::npos) << t.Screen();
}

// Keys typed while the compressor prints are neither echoed onto its screen nor read by it; the
// screen scan finds the compressor's text where it wrote it.
TEST_F(HostBoundary, KeysTypedWhileTheCompressorRunsLeaveItsScreenAlone) {
  Prog("RELOCS.EXE");
  ScriptOnPath("LZEXE", "#!/bin/sh\nsleep 1\nexec " + bin_ + "/lzexe \"$@\"\n");
  Start("packdesk", {"prog"});
  ASSERT_TRUE(Await(" COMPRESS PROG.EXE"));
  std::this_thread::sleep_for(300ms);
  term_->Type("x yz");
  EXPECT_EQ(Finish(), 0);
  const Terminal& t = *term_;
  EXPECT_EQ(t.Row(4), "LZEXE 0.91 : compactage de PROG.EXE");
  EXPECT_EQ(t.Row(5), "Passage de 5120 à 854 octets.");
  EXPECT_EQ(t.Row(13),
            "                       ║   Before compression:  5120 bytes                ║");
  EXPECT_EQ(t.Row(14),
            "                       ║    After compression:   854 bytes                ║");
  EXPECT_EQ(Signature(work_.File("PROG.EXE")), "LZ91");
}

// Alt+Y and Alt+N, which terminals send as Esc and the letter, answer the overlay question as
// Y and N do.
TEST_F(HostBoundary, AltYAndAltNAnswerADialog) {
  struct Case {
    const char* label;
    const char* keys;
    const char* answer;
    bool compressed;
  };
  const Case cases[] = {
      {.label = "Alt+Y", .keys = "\x1by", .answer = "QUIT", .compressed = false},
      {.label = "Alt+N", .keys = "\x1bn", .answer = "CONTINUE", .compressed = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Prog("OVERLAY.EXE");
    Start("packdesk", {"prog"});
    ASSERT_TRUE(Await("Should I stop? (Y/N):"));
    ASSERT_TRUE(term_->WaitForCursor(16, 50, 5s)) << term_->Screen();
    term_->Type(c.keys);
    EXPECT_EQ(Finish(), 0);
    EXPECT_NE(term_->output().find(c.answer), std::string::npos) << term_->Screen();
    EXPECT_EQ(Signature(work_.File("PROG.EXE")) == "LZ91", c.compressed);
  }
}

// A headless run whose output cannot be written ends as PAKSCAN's failed writes end: the
// run-time error as exit status and one notice on standard error.
TEST_F(HostBoundary, OutputThatCannotBeWrittenEndsWithTheWriteError) {
  Prog("RELOCS.EXE");
  struct Case {
    const char* program;
    const char* redirection;
    int status;
    const char* notice;
  };
  const Case cases[] = {
      {.program = "packdesk",
       .redirection = ">/dev/full",
       .status = 101,
       .notice = "PACKDESK: write error 101 on standard output\n"},
      {.program = "pakscan",
       .redirection = ">/dev/full",
       .status = 101,
       .notice = "PAKSCAN: write error 101 on standard output\r\n"},
      {.program = "packdesk",
       .redirection = ">&-",
       .status = 6,
       .notice = "PACKDESK: write error 6 on standard output\n"},
      {.program = "pakscan",
       .redirection = ">&-",
       .status = 6,
       .notice = "PAKSCAN: write error 6 on standard output\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.redirection);
    HeadlessRun run = RunHeadless(
        {"/bin/sh", "-c", std::string("exec \"$0\" prog ") + c.redirection, bin_ + "/" + c.program},
        work_.path(), env_, "", 30s);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.notice);
  }
}

// PAKSCAN without a terminal writing into a non-blocking pipe that its reader empties slowly:
// every line arrives, as into a file.
TEST_F(HostBoundary, PakscanIntoASlowNonBlockingPipeWritesTheWholeListing) {
  for (int i = 0; i < 300; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "P%04d.EXE", i);
    work_.CopyIn(TESTDATA_DIR "/RELOCS.EXE", name);
  }
  HeadlessRun into_file = RunHeadless({bin_ + "/pakscan"}, work_.path(), env_, "", 30s);
  ASSERT_EQ(into_file.status, 0) << into_file.err;

  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::fcntl(fds[1], F_SETPIPE_SZ, 4096);
  ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
  std::string program = bin_ + "/pakscan";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();  // no controlling terminal
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[0]);
    ::close(fds[1]);
    if (::chdir(work_.path().c_str()) != 0) ::_exit(127);
    for (const auto& [name, value] : env_) ::setenv(name.c_str(), value.c_str(), 1);
    ::execl(program.c_str(), program.c_str(), nullptr);
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string arrived;
  char buffer[256];
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) {
    arrived.append(buffer, static_cast<size_t>(n));
    std::this_thread::sleep_for(1ms);
  }
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(arrived.size(), into_file.out.size());
  EXPECT_TRUE(arrived == into_file.out) << "the listing differs from the one written at ease";
}

}  // namespace
}  // namespace e2e
