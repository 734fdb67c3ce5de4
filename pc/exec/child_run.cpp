// SPDX-License-Identifier: MIT
#include "pc/exec/child_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <chrono>
#include <csignal>

#include "pc/exec/child_keys.h"
#include "pc/exec/child_screen.h"

namespace pc::exec {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kPresentInterval = std::chrono::milliseconds(25);  // live display while output flows
constexpr int kWaitPollMs = 10;         // child-exit polling where pidfd_open is missing
constexpr size_t kReadChunk = 1 << 16;  // child output taken in per wake-up
constexpr int kSignalExitBase = 128;    // exit code of a child ended by a signal, as shells give it
constexpr int kCannotExecute = 127;     // the forked process's status when execve failed
constexpr int kEndsOfInput = 2;

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { Reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  void Reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

void SetFlag(int fd, int get, int set, int flag) {
  ::fcntl(fd, set, ::fcntl(fd, get) | flag);
}

// Writes what the descriptor takes without blocking; returns the part left over.
std::string WriteSome(int fd, std::string bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) break;
    bytes.erase(0, static_cast<size_t>(n));
  }
  return bytes;
}

// Puts the keys into the terminal's input, as if typed before the child started.
void PreLoad(int master, int slave, const std::string& bytes) {
  if (bytes.empty()) return;
  WriteSome(master, bytes);
  // The tty takes the master's bytes in asynchronously; a poll on the slave waits until it has.
  pollfd slave_poll{slave, POLLIN, 0};
  ::poll(&slave_poll, 1, 0);
}

// The terminal never echoes: the keys waiting for the child and those typed while it runs show
// only when the child reads them and writes them itself, as DOS's console input echoes a key
// when a program takes it. A key the child never reads never shows.
void TurnEchoOff(int slave) {
  termios modes{};
  if (::tcgetattr(slave, &modes) != 0) return;
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
  ::tcsetattr(slave, TCSANOW, &modes);
}

// The input still waiting in the terminal: out of canonical mode even an unfinished line reads.
std::string TakeUnread(int slave) {
  termios raw{};
  ::tcgetattr(slave, &raw);
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(slave, TCSANOW, &raw);
  SetFlag(slave, F_GETFL, F_SETFL, O_NONBLOCK);
  std::string unread;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(slave, buffer, sizeof buffer)) > 0)
    unread.append(buffer, static_cast<size_t>(n));
  return unread;
}

// The unread input without the ends of input that close it, which are no keys. The terminal holds
// an end of input that was not read as a zero byte or as the character itself, by kernel.
std::string WithoutEndsOfInput(std::string unread, int slave) {
  termios modes{};
  const char end = ::tcgetattr(slave, &modes) == 0 ? static_cast<char>(modes.c_cc[VEOF]) : '\0';
  for (int i = 0; i < kEndsOfInput && !unread.empty(); ++i) {
    if (unread.back() != end && unread.back() != '\0') break;
    unread.pop_back();
  }
  return unread;
}

std::vector<char*> PointersTo(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (const std::string& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// In the forked process: the terminal becomes its controlling terminal and standard handles,
// signals are as a freshly logged-in program finds them, then the program replaces it.
[[noreturn]] void StartChild(int slave, int error_pipe, const char* path, char* const* argv,
                             char* const* envp) {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &default_action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (::login_tty(slave) == 0) ::execve(path, argv, envp);
  int error = errno;
  [[maybe_unused]] ssize_t written = ::write(error_pipe, &error, sizeof error);
  ::_exit(kCannotExecute);
}

uint8_t ExitCode(int status) {
  if (WIFSIGNALED(status)) return static_cast<uint8_t>(kSignalExitBase + WTERMSIG(status));
  return static_cast<uint8_t>(WEXITSTATUS(status));
}

int Reap(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// The child's pseudo-terminal, 80x25. The parent keeps its slave descriptor open, so that the
// terminal and its unread input outlive the child.
struct Terminal {
  Descriptor master;
  Descriptor slave;
};

// Opens the terminal: neither end passed on to the child's program, the master side never
// blocking, no echo. Gives 0 or the errno of the failure.
int OpenTerminal(Terminal& terminal) {
  int master_fd = -1, slave_fd = -1;
  winsize size{static_cast<unsigned short>(kRows), static_cast<unsigned short>(kColumns), 0, 0};
  if (::openpty(&master_fd, &slave_fd, nullptr, nullptr, &size) != 0) return errno;
  terminal.master.Reset(master_fd);
  terminal.slave.Reset(slave_fd);
  SetFlag(master_fd, F_GETFD, F_SETFD, FD_CLOEXEC);
  SetFlag(slave_fd, F_GETFD, F_SETFD, FD_CLOEXEC);
  SetFlag(master_fd, F_GETFL, F_SETFL, O_NONBLOCK);
  TurnEchoOff(slave_fd);
  return 0;
}

// Puts the keys into the terminal's input and records them as sent.
void PreLoadKeys(const Terminal& terminal, const std::vector<uint16_t>& keys,
                 std::vector<SentInput>& sent) {
  std::string preload;
  for (uint16_t word : keys) {
    sent.push_back({SentInput::Kind::kKey, word, BytesForKey(word)});
    preload += sent.back().bytes;
  }
  PreLoad(terminal.master.get(), terminal.slave.get(), preload);
}

struct Spawned {
  pid_t pid = -1;
  int error = 0;  // errno when the program could not be started; the process is reaped then
};

// Forks and starts the program on the terminal. A failed execve comes back through a pipe that
// closes by itself when it succeeds, so the start's outcome is known before the child runs on.
Spawned Spawn(const Terminal& terminal, const ChildProgram& program) {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return {.error = errno};
  Descriptor error_read(pipe_fds[0]), error_write(pipe_fds[1]);
  std::vector<char*> argv = PointersTo(program.arguments);
  std::vector<char*> envp = PointersTo(program.environment);
  pid_t pid = ::fork();
  if (pid == 0) {
    StartChild(terminal.slave.get(), pipe_fds[1], program.path.c_str(), argv.data(), envp.data());
  }
  if (pid < 0) return {.error = errno};
  error_write.Reset();
  int exec_error = 0;
  ssize_t got;
  while ((got = ::read(error_read.get(), &exec_error, sizeof exec_error)) < 0 && errno == EINTR) {
  }
  if (got == sizeof exec_error) {
    Reap(pid);
    return {.error = exec_error};
  }
  return {.pid = pid};
}

// The run of a started child: its output drawn into the screen and shown at intervals while it
// flows, what the user types and the screen's answers passed on to it, until it ends.
class Pump {
 public:
  Pump(Machine& machine, const Terminal& terminal, pid_t pid, ChildScreen& screen,
       std::string& pending, std::vector<SentInput>& sent)
      : machine_(machine),
        master_fd_(terminal.master.get()),
        slave_fd_(terminal.slave.get()),
        pid_(pid),
        screen_(screen),
        pending_(pending),
        sent_(sent),
        exited_(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))),
        typed_fd_(machine.host().ChildInput()),
        buffer_(kReadChunk, '\0') {}

  // Whether the ends of input were sent.
  bool input_ended() const { return input_ended_; }

  // Runs until the child ends; gives its wait status.
  int Run() {
    bool done = false;
    while (!done) {
      if (typed_fd_ < 0 && pending_.empty() && !input_ended_) EndInput();
      pollfd fds[3] = {
          {master_fd_, static_cast<short>(POLLIN | (pending_.empty() ? 0 : POLLOUT)), 0},
          {exited_.get(), POLLIN, 0},
          {typed_fd_, POLLIN, 0},
      };
      if (::poll(fds, 3, Timeout()) < 0 && errno != EINTR) break;
      if (fds[0].revents & POLLIN) TakeOutput();
      if (fds[2].revents & (POLLIN | POLLHUP)) TakeTyped();
      if (!pending_.empty()) pending_ = WriteSome(master_fd_, std::move(pending_));
      done = Ended(fds[1]);
      PresentWhenDue();
    }
    if (exited_.get() >= 0 || !done) status_ = Reap(pid_);
    return status_;
  }

 private:
  // How long to wait: until the next showing while output is unshown, and no longer than the
  // exit polling allows where the child's end cannot be waited for.
  int Timeout() const {
    int timeout = -1;
    if (unshown_) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(shown_ + kPresentInterval -
                                                                        Clock::now());
      timeout = std::max(0, static_cast<int>(left.count()));
    }
    if (exited_.get() < 0 && (timeout < 0 || timeout > kWaitPollMs)) timeout = kWaitPollMs;
    return timeout;
  }

  void TakeOutput() {
    ssize_t n = ::read(master_fd_, buffer_.data(), buffer_.size());
    if (n <= 0) return;
    screen_.Feed(std::string_view(buffer_.data(), static_cast<size_t>(n)));
    unshown_ = true;
  }

  void TakeTyped() {
    ssize_t n = ::read(typed_fd_, buffer_.data(), buffer_.size());
    if (n <= 0) {
      typed_fd_ = -1;
      return;
    }
    sent_.push_back({SentInput::Kind::kTyped, 0, buffer_.substr(0, static_cast<size_t>(n))});
    pending_ += sent_.back().bytes;
  }

  // Without a channel for typing (a headless run, or typing that has ended) no key comes after
  // those sent: the terminal's end-of-input character follows them, so that a child that asks
  // for more reads the end of its input rather than waiting for ever. It goes twice: the first
  // ends a line that the keys left open, the second is then the end. Only a line reader, in
  // canonical mode, sees it as the end; a child that reads bytes one by one is left to itself.
  void EndInput() {
    input_ended_ = true;
    termios modes{};
    if (::tcgetattr(slave_fd_, &modes) != 0 || (modes.c_lflag & ICANON) == 0) return;
    pending_ = std::string(kEndsOfInput, static_cast<char>(modes.c_cc[VEOF]));
    pending_ = WriteSome(master_fd_, std::move(pending_));
  }

  bool Ended(const pollfd& exit_fd) {
    if (exited_.get() >= 0) return (exit_fd.revents & POLLIN) != 0;
    return ::waitpid(pid_, &status_, WNOHANG) == pid_;
  }

  void PresentWhenDue() {
    if (!unshown_ || Clock::now() < shown_ + kPresentInterval) return;
    screen_.StoreCursor();
    machine_.Present();
    shown_ = Clock::now();
    unshown_ = false;
  }

  Machine& machine_;
  int master_fd_;
  int slave_fd_;
  pid_t pid_;
  ChildScreen& screen_;
  std::string& pending_;
  std::vector<SentInput>& sent_;
  Descriptor exited_;  // the child's pidfd; none where pidfd_open is missing
  int typed_fd_;
  bool input_ended_ = false;
  int status_ = 0;
  bool unshown_ = false;
  Clock::time_point shown_ = Clock::now();
  std::string buffer_;
};

// Draws what the ended child left in the terminal and shows the final screen. Everything the
// child wrote is in the terminal by now; a read that finds nothing has waited for the tty to pass
// on what it still held.
void Drain(Machine& machine, const Terminal& terminal, ChildScreen& screen) {
  std::string buffer(kReadChunk, '\0');
  ssize_t n;
  while ((n = ::read(terminal.master.get(), buffer.data(), buffer.size())) > 0) {
    screen.Feed(std::string_view(buffer.data(), static_cast<size_t>(n)));
  }
  screen.StoreCursor();
  machine.Present();
}

}  // namespace

ChildOutcome RunChild(Machine& machine, const ChildProgram& program,
                      const std::vector<uint16_t>& keys) {
  ChildOutcome outcome;
  outcome.unread_keys = keys;
  Terminal terminal;
  outcome.start_error = OpenTerminal(terminal);
  if (outcome.start_error != 0) return outcome;

  std::vector<SentInput> sent;
  bool input_ended = false;
  PreLoadKeys(terminal, keys, sent);
  Spawned child = Spawn(terminal, program);
  if (child.error == 0) {
    std::string pending;  // input on its way to the child: typed bytes, answers to queries
    ChildScreen screen(machine, [&](std::string_view answer) {
      sent.push_back({SentInput::Kind::kAnswer, 0, std::string(answer)});
      pending += answer;
    });
    Pump pump(machine, terminal, child.pid, screen, pending, sent);
    outcome.exit_code = ExitCode(pump.Run());
    input_ended = pump.input_ended();
    Drain(machine, terminal, screen);
  }
  outcome.start_error = child.error;
  std::string unread = TakeUnread(terminal.slave.get());
  if (input_ended) unread = WithoutEndsOfInput(std::move(unread), terminal.slave.get());
  outcome.unread_keys = UnreadKeys(sent, unread);
  return outcome;
}

}  // namespace pc::exec
