// SPDX-License-Identifier: MIT
#include "tests/support/bench_command.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <utility>

namespace testsupport {

namespace {

constexpr mode_t kOutputMode = 0644;
constexpr size_t kTerminalNameBytes = 128;
constexpr size_t kDrainBytes = 4096;

// A file descriptor, closed when the object goes; -1 for none.
class OwnedFd {
 public:
  explicit OwnedFd(int fd = -1) : fd_(fd) {}
  OwnedFd(OwnedFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  ~OwnedFd() {
    if (fd_ >= 0) close(fd_);
  }
  OwnedFd& operator=(OwnedFd&&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// posix_spawn's file actions and attributes, destroyed when the object goes.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
  }
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attributes_);
    posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  posix_spawn_file_actions_t* actions() { return &actions_; }
  posix_spawnattr_t* attributes() { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

// Opens a new pseudo-terminal: its master side, and the path of its other side in `name`; the
// master is -1 when none could be had.
OwnedFd OpenTerminal(std::string& name) {
  OwnedFd master(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  std::array<char, kTerminalNameBytes> buffer{};
  if (master.get() < 0 || grantpt(master.get()) != 0 || unlockpt(master.get()) != 0 ||
      ptsname_r(master.get(), buffer.data(), buffer.size()) != 0) {
    return OwnedFd();
  }
  name = buffer.data();
  return master;
}

// Starts the command with standard input from `terminal` (in a session of its own, so that the
// terminal becomes its controlling one) or, when that is empty, from /dev/null; its process id,
// or -1 when it could not start.
pid_t Start(const Command& command, const std::string& terminal) {
  if (command.argv.empty()) return -1;
  SpawnSetup setup;
  const std::string out = std::filesystem::absolute(command.out).string();
  const bool at_terminal = !terminal.empty();
  posix_spawn_file_actions_addopen(setup.actions(), STDIN_FILENO,
                                   at_terminal ? terminal.c_str() : "/dev/null",
                                   at_terminal ? O_RDWR : O_RDONLY, 0);
  posix_spawn_file_actions_addopen(setup.actions(), STDOUT_FILENO, out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, kOutputMode);
  posix_spawn_file_actions_addopen(setup.actions(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  if (!command.dir.empty()) {
    posix_spawn_file_actions_addchdir_np(setup.actions(), command.dir.c_str());
  }
  if (at_terminal) posix_spawnattr_setflags(setup.attributes(), POSIX_SPAWN_SETSID);
  std::vector<char*> argv;
  for (const std::string& word : command.argv) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int error =
      posix_spawnp(&pid, argv[0], setup.actions(), setup.attributes(), argv.data(), environ);
  return error == 0 ? pid : -1;
}

// A descriptor that becomes readable when the process ends; -1 when the kernel has none. Made by
// the system call itself: the C library's declaration of it lacks C linkage in some versions.
OwnedFd ExitWatch(pid_t pid) {
  return OwnedFd(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
}

// Reads and drops what the process writes to the terminal `master` until the process ends.
void DrainUntilExit(pid_t pid, int master) {
  const OwnedFd exited = ExitWatch(pid);
  std::array<pollfd, 2> watched{{{exited.get(), POLLIN, 0}, {master, POLLIN, 0}}};
  while (exited.get() >= 0 && poll(watched.data(), watched.size(), -1) >= 0 &&
         (watched[0].revents & POLLIN) == 0) {
    std::array<char, kDrainBytes> buffer;
    if (watched[1].revents != 0 && read(master, buffer.data(), buffer.size()) <= 0) {
      watched[1].fd = -1;  // no program has the terminal open any more
    }
  }
}

std::string CommandLine(const Command& command) {
  std::string line;
  for (const std::string& word : command.argv) line += (line.empty() ? "" : " ") + word;
  if (!command.dir.empty()) line += " (in " + command.dir.string() + ")";
  return line;
}

}  // namespace

std::optional<CommandRun> RunCommand(const Command& command) {
  const Stopwatch watch;
  std::string terminal;
  const OwnedFd master = command.at_terminal ? OpenTerminal(terminal) : OwnedFd();
  if (command.at_terminal && master.get() < 0) return std::nullopt;
  const pid_t pid = Start(command, terminal);
  if (pid < 0) return std::nullopt;
  if (master.get() >= 0) DrainUntilExit(pid, master.get());
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) != pid) return std::nullopt;
  const double seconds = watch.Seconds();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return CommandRun{seconds, usage.ru_maxrss};
}

std::optional<std::vector<Timings>> TimeRounds(const std::vector<Command>& commands, int rounds) {
  std::vector<std::vector<double>> seconds(commands.size());
  for (int round = 0; round <= std::max(rounds, 1); ++round) {
    for (size_t i = 0; i < commands.size(); ++i) {
      const std::optional<CommandRun> run = RunCommand(commands[i]);
      if (!run) {
        std::fprintf(stderr, "failed: %s\n", CommandLine(commands[i]).c_str());
        return std::nullopt;
      }
      if (round > 0) seconds[i].push_back(run->seconds);
    }
  }
  std::vector<Timings> timings;
  for (std::vector<double>& each : seconds) timings.emplace_back(std::move(each));
  return timings;
}

size_t CountLines(const std::filesystem::path& file) {
  std::ifstream in(file);
  size_t lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  return lines;
}

}  // namespace testsupport
