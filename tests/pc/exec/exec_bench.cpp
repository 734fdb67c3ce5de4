// SPDX-License-Identifier: MIT
// Figures, not a test: the median time of a trivial child (`true`) run through DOS function
// 4B00h, directly and through the command interpreter, against the same child under
// `script -qec true /dev/null`, util-linux's pseudo-terminal runner.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include "pc/exec/exec.h"
#include "pc/machine.h"
#include "tests/support/virtual_host.h"

extern char** environ;

namespace {

double MedianMs(int runs, const std::function<bool()>& run) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    if (!run()) {
      std::fprintf(stderr, "run %d failed\n", i);
      std::exit(1);
    }
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

bool RunScript() {
  char* argv[] = {const_cast<char*>("script"), const_cast<char*>("-qec"), const_cast<char*>("true"),
                  const_cast<char*>("/dev/null"), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int error = posix_spawnp(&pid, "script", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  return error == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 200;
  pc::test::VirtualHost host;
  pc::Machine machine(host);
  machine.program_path = (std::filesystem::path(COMMAND_COM).parent_path() / "packdesk").string();
  if (const char* path = std::getenv("PATH")) machine.environment["PATH"] = path;
  const char* true_path = std::filesystem::exists("/usr/bin/true") ? "/usr/bin/true" : "/bin/true";

  auto exec = [](const char* program, const char* tail) {
    uint8_t code = 1;
    return pc::dos::Exec(program, tail, code).ok() && code == 0;
  };
  double direct = MedianMs(runs, [&] { return exec(true_path, ""); });
  double interpreter = MedianMs(runs, [&] { return exec("\\COMMAND.COM", "/C TRUE"); });
  double script = MedianMs(runs, RunScript);
  std::printf("runs per figure:                 %d\n", runs);
  std::printf("4B00h %-26s %8.3f ms\n", true_path, direct);
  std::printf("4B00h \\COMMAND.COM /C TRUE       %8.3f ms\n", interpreter);
  std::printf("script -qec true /dev/null       %8.3f ms\n", script);
  std::printf("ratio 4B00h / script             %8.3f (goal at most 1.2)\n", direct / script);
  std::printf("ratio via interpreter / script   %8.3f\n", interpreter / script);
  return 0;
}
