// SPDX-License-Identifier: MIT
// The terminal host as a user meets it: a small program on a pseudo-terminal, its screen read
// back through a terminal emulator, its keys typed into the terminal, and the terminal's modes
// checked after every way the program can end.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "pc/exit_status.h"
#include "pc/hw/memory.h"
#include "tests/support/vterm_screen.h"

namespace pc {
namespace {

using testsupport::VtermScreen;

using namespace std::chrono_literals;

constexpr auto kPatience = 10s;  // the longest a step may take on a loaded machine

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         a.c_cflag == b.c_cflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The probe program running on a pseudo-terminal of its own as its controlling terminal, in the
// foreground job of that terminal's session, as a shell with job control starts it. The shell
// here is a small process that waits for the probe and ends the way it ended.
class PtyRun {
 public:
  PtyRun(const char* mode, int rows = kRows, int columns = kColumns) : term_(rows, columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    int pid_pipe[2];
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0 || ::pipe(pid_pipe) != 0) {
      return;
    }
    ::tcgetattr(slave_, &original_);
    shell_ = ::fork();
    if (shell_ == 0) {
      ::setsid();
      ::ioctl(slave_, TIOCSCTTY, 0);
      for (int fd = 0; fd < 3; ++fd) ::dup2(slave_, fd);
      ::close(master_);
      ::close(slave_);
      ::close(pid_pipe[0]);
      pid_t probe = ::fork();
      if (probe == 0) {
        ::setpgid(0, 0);
        ::signal(SIGTTOU, SIG_IGN);
        ::tcsetpgrp(0, ::getpid());
        ::signal(SIGTTOU, SIG_DFL);
        ::setenv("TERM", "xterm-256color", 1);
        ::unsetenv("NO_COLOR");
        ::execl(TERMINAL_PROBE_PATH, TERMINAL_PROBE_PATH, mode, static_cast<char*>(nullptr));
        ::_exit(127);
      }
      ::setpgid(probe, probe);
      if (::write(pid_pipe[1], &probe, sizeof probe) != sizeof probe) ::_exit(126);
      int status = 0;
      while (::waitpid(probe, &status, 0) != probe) {
      }
      if (WIFSIGNALED(status)) {
        ::signal(WTERMSIG(status), SIG_DFL);
        ::raise(WTERMSIG(status));
      }
      ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 125);
    }
    ::close(pid_pipe[1]);
    if (::read(pid_pipe[0], &probe_, sizeof probe_) != sizeof probe_) probe_ = -1;
    ::close(pid_pipe[0]);
  }
  ~PtyRun() {
    if (shell_ > 0 && !reaped_) {
      if (probe_ > 0) ::kill(probe_, SIGKILL);
      ::kill(shell_, SIGKILL);
      ::waitpid(shell_, nullptr, 0);
    }
    ::close(master_);
    ::close(slave_);
  }

  // Reads the program's output until the condition holds; false when it does not in time.
  bool WaitFor(const std::function<bool()>& condition) {
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Read(20);
    }
    return true;
  }
  bool WaitForText(int row, std::string_view text) {
    return WaitFor([&] { return term_.Row(row).find(text) != std::string::npos; });
  }

  // Waits for the program's end (reading its output meanwhile); returns the wait status.
  int End() {
    int status = -1;
    WaitFor([&] { return ::waitpid(shell_, &status, WNOHANG) == shell_; });
    reaped_ = true;
    Read(50);  // whatever is still on its way
    return status;
  }
  // Waits until the program has stopped (its state in /proc is "T").
  bool Stopped() {
    return WaitFor([&] {
      std::ifstream stat("/proc/" + std::to_string(probe_) + "/stat");
      std::string pid, name, state;
      stat >> pid >> name >> state;
      return state == "T";
    });
  }

  // True while the program runs.
  bool Running() const {
    std::ifstream stat("/proc/" + std::to_string(probe_) + "/stat");
    std::string pid, name, state;
    return static_cast<bool>(stat >> pid >> name >> state) && state != "Z";
  }

  // The user resizes the terminal: what is on its way arrives first, then the emulator and the
  // pseudo-terminal take the new size, and the kernel tells the program (SIGWINCH).
  void Resize(int rows, int columns) {
    Read(20);
    term_.Resize(rows, columns);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    if (::ioctl(master_, TIOCSWINSZ, &size) != 0) ADD_FAILURE() << "resizing failed";
  }

  void Type(std::string_view bytes) {
    if (::write(master_, bytes.data(), bytes.size()) < 0) ADD_FAILURE() << "typing failed";
  }
  void Signal(int sig) { ::kill(probe_, sig); }

  termios Modes() const {
    termios now{};
    ::tcgetattr(slave_, &now);
    return now;
  }
  bool Raw() const { return (Modes().c_lflag & (ICANON | ECHO)) == 0; }
  bool ModesRestored() const { return SameModes(Modes(), original_); }

  VtermScreen& term() { return term_; }
  const std::string& output() const { return output_; }

 private:
  void Read(int wait_ms) {
    pollfd pfd{master_, POLLIN, 0};
    while (::poll(&pfd, 1, wait_ms) > 0) {
      char buffer[4096];
      ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) return;
      output_.append(buffer, static_cast<size_t>(n));
      term_.Feed(std::string_view(buffer, static_cast<size_t>(n)));
      wait_ms = 0;
    }
  }

  VtermScreen term_;
  int master_ = -1, slave_ = -1;
  pid_t shell_ = -1;
  pid_t probe_ = -1;
  bool reaped_ = false;
  termios original_{};
  std::string output_;
};

// The probe without any terminal: standard input from /dev/null, standard output a pipe.
std::string RunHeadless(const char* mode, int& status) {
  int out[2];
  if (::pipe(out) != 0) return {};
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();  // a new session has no controlling terminal
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::execl(TERMINAL_PROBE_PATH, TERMINAL_PROBE_PATH, mode, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  pollfd pfd{out[0], POLLIN, 0};
  while (std::chrono::steady_clock::now() < deadline) {
    if (::poll(&pfd, 1, 20) <= 0) continue;
    char buffer[4096];
    ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(out[0]);
  while (::waitpid(pid, &status, WNOHANG) != pid && std::chrono::steady_clock::now() < deadline) {
    ::poll(nullptr, 0, 10);
  }
  if (std::chrono::steady_clock::now() >= deadline) {
    ADD_FAILURE() << "the program did not end";
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  return text;
}

TEST(TerminalHost, PaintedScreenStaysAndModesComeBackAfterEachEndingSignal) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(std::string("signal ") + strsignal(sig));
    PtyRun run("paint");
    ASSERT_TRUE(run.WaitForText(0, "READY"));
    EXPECT_TRUE(run.Raw());
    run.Signal(sig);
    int status = run.End();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status;
    EXPECT_TRUE(run.ModesRestored());
    EXPECT_EQ(run.term().Row(0), "READY");
    EXPECT_EQ(run.term().Row(2), "painted text");
    // The cursor went to row 5, column 10, and a line end put the prompt below it.
    EXPECT_EQ(run.term().cursor_row(), 5);
    EXPECT_EQ(run.term().cursor_col(), 0);
    EXPECT_TRUE(run.term().cursor_visible());
    EXPECT_FALSE(run.term().alternate_screen_used());
    run.term().Feed("$");
    EXPECT_EQ(run.term().At(5, 0).bg, -1) << "attributes are reset";
  }
}

TEST(TerminalHost, ModesComeBackAfterASignalWhileWaitingForAKeyOnALineTerminal) {
  PtyRun run("wait");
  ASSERT_TRUE(run.WaitForText(0, "waiting"));
  ASSERT_TRUE(run.WaitFor([&] { return run.Raw(); }));
  run.Signal(SIGTERM);
  int status = run.End();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_TRUE(run.ModesRestored());
  EXPECT_EQ(run.output().find('\x1b'), std::string::npos) << "a line terminal gets no sequences";
}

TEST(TerminalHost, CtrlCOnALineTerminalIsABreakAtTheNextServiceCall) {
  PtyRun run("calls");
  ASSERT_TRUE(run.WaitForText(0, "calling"));
  EXPECT_FALSE(run.Raw());
  run.Type("\x03");  // the terminal sends SIGINT
  int status = run.End();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255) << "status " << status;
  EXPECT_TRUE(run.ModesRestored());
}

TEST(TerminalHost, ASecondCtrlCEndsAProgramThatMakesNoServiceCalls) {
  PtyRun run("busy");
  ASSERT_TRUE(run.WaitForText(0, "busy"));
  run.Type("\x03");
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(run.Running()) << "the first Ctrl-C waits for a service call";
  run.Type("\x03");
  int status = run.End();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "status " << status;
  EXPECT_TRUE(run.ModesRestored());
}

TEST(TerminalHost, TypedBytesArriveAsPcKeyWordsAndTheEndRestoresTheTerminal) {
  PtyRun run("paint");
  ASSERT_TRUE(run.WaitForText(0, "READY"));
  run.Type("yY");
  run.Type("\x1b[A");
  run.Type("\x1bOP");
  run.Type("\x1b[15~");
  run.Type("\xc3\xa9");  // é: code page 437 82h
  ASSERT_TRUE(run.WaitForText(9, "0082"));
  run.Type("\x1b");  // a lone Esc would end the probe: it is told apart by the wait
  ASSERT_TRUE(run.WaitForText(9, "011B"));
  int status = run.End();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_EQ(run.term().Row(9), "KEYS 1579 1559 48E0 3B00 3F00 0082 011B");
  EXPECT_TRUE(run.ModesRestored());
  EXPECT_EQ(run.term().cursor_row(), 5);
  EXPECT_EQ(run.term().cursor_col(), 0);
}

TEST(TerminalHost, StoppedProgramGivesTheTerminalBackAndRedrawsWhenContinued) {
  PtyRun run("paint");
  ASSERT_TRUE(run.WaitForText(0, "READY"));
  run.Signal(SIGTSTP);
  ASSERT_TRUE(run.Stopped());
  EXPECT_TRUE(run.ModesRestored());
  run.term().Feed("\x1b[H\x1b[2J$ fg\r\n");  // the shell used the terminal meanwhile
  run.Signal(SIGCONT);
  ASSERT_TRUE(run.WaitFor([&] { return run.Raw(); }));
  run.Type("x");  // a key makes the program look again, and so redraw
  ASSERT_TRUE(run.WaitForText(9, "2D78"));
  EXPECT_EQ(run.term().Row(0), "READY");
  EXPECT_EQ(run.term().Row(2), "painted text");
  run.Type("q");
  run.End();
  EXPECT_TRUE(run.ModesRestored());
}

TEST(TerminalHost, TooSmallTerminalGetsAOneLineMessageAndNothingChanges) {
  struct Size {
    int rows, columns;
  };
  for (Size size : {Size{20, 70}, Size{kRows - 2, kColumns}, Size{kRows, kColumns - 1}}) {
    const std::string shape =
        std::to_string(size.columns) + " columns and " + std::to_string(size.rows) + " rows";
    SCOPED_TRACE(shape);
    PtyRun run("paint", size.rows, size.columns);
    int status = run.End();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kTerminalTooSmallStatus)
        << "status " << status;
    EXPECT_EQ(run.output(), "terminal_probe: the terminal has " + shape +
                                "; the screen needs 80 columns and 24 rows\r\n");
    EXPECT_TRUE(run.ModesRestored());
  }
}

// On 24 rows the screen's rows 1 to 24 are drawn and row 25 not at all; a terminal that grows
// to 25 rows gets row 25, and one that shrinks back loses it again.
TEST(TerminalHost, A24RowTerminalShowsRows1To24AndAResizeAcross25IsFollowed) {
  constexpr int kShort = kRows - 1;
  PtyRun run("paint", kShort, kColumns);
  ASSERT_TRUE(run.WaitForText(0, "READY"));
  // `scrolled` rows have left the top by the emulator's own resizing, none by the program.
  auto expect_rows_1_to_24 = [&](const char* when, size_t scrolled) {
    SCOPED_TRACE(when);
    EXPECT_EQ(run.term().Row(0), "READY");
    EXPECT_EQ(run.term().Row(2), "painted text");
    EXPECT_EQ(run.term().Row(kShort - 1), "") << "row 25 was drawn onto row 24";
    EXPECT_EQ(run.term().scrolled_off().size(), scrolled);
    EXPECT_EQ(run.term().cursor_row(), 4);
    EXPECT_EQ(run.term().cursor_col(), 9);
  };
  expect_rows_1_to_24("24 rows from the start", 0);

  run.Resize(kRows, kColumns);
  ASSERT_TRUE(run.WaitForText(kRows - 1, "TITLE")) << "grown to 25 rows";
  EXPECT_EQ(run.term().Row(0), "READY");

  run.Resize(kShort, kColumns);
  const size_t scrolled = run.term().scrolled_off().size();
  run.Type("x");  // the key shows on row 10 once the program has drawn after the resize
  ASSERT_TRUE(run.WaitForText(9, "2D78"));
  expect_rows_1_to_24("shrunk back to 24 rows", scrolled);

  run.Type("q");
  int status = run.End();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_TRUE(run.ModesRestored());
  EXPECT_EQ(run.term().cursor_row(), 5) << "the prompt below the cursor's painted row";
  EXPECT_EQ(run.term().Row(kShort - 1), "");
}

TEST(TerminalHost, LineOutputLeavesALineTerminalAndABiosClearOnlyClearsIt) {
  {
    PtyRun run("lines");
    run.End();
    EXPECT_EQ(run.output().find('\x1b'), std::string::npos) << run.output();
    EXPECT_EQ(run.term().Row(0), "line one");
    EXPECT_EQ(run.term().Row(1), "line two");
    EXPECT_TRUE(run.ModesRestored());
  }
  {
    PtyRun run("clear");
    run.term().Feed("shell output\r\n$ probe clear\r\n");
    run.End();
    EXPECT_EQ(run.output().rfind("\x1b[H\x1b[2J", 0), 0u) << run.output();
    EXPECT_EQ(run.output().find('\x1b', 7), std::string::npos) << "nothing more than the clear";
    EXPECT_EQ(run.term().Row(0), "listing");
    EXPECT_EQ(run.term().cursor_row(), 1);
  }
}

TEST(TerminalHost, WithoutATerminalTheScreenIsWrittenAsTextAtTheEnd) {
  int status = 0;
  std::string painted = RunHeadless("paint", status);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "ended input reads as Esc";
  std::string rows = "READY\n\npainted text\n\n\n\n\n\n\nKEYS 011B\n";
  rows += std::string(14, '\n') + "TITLE\n";
  EXPECT_EQ(painted, rows);

  std::string listing = RunHeadless("clear", status);
  EXPECT_EQ(listing, "listing\r\n") << "a clear of the screen writes nothing";
}

}  // namespace
}  // namespace pc
