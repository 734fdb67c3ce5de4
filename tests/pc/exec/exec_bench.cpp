// SPDX-License-Identifier: MIT
// Figures, not a test: the median time of a trivial child (`true`) run through DOS function
// 4B00h, directly and through the command interpreter, against the same child under
// `script -qec true /dev/null`, util-linux's pseudo-terminal runner. Exits with 0 whether the
// goal is met or not, with 1 when a run failed.
//
//   exec_bench [RUNS]     200 runs per figure unless given
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "pc/exec/exec.h"
#include "pc/machine.h"
#include "tests/support/bench_command.h"
#include "tests/support/bench_report.h"
#include "tests/support/bench_timing.h"
#include "tests/support/virtual_host.h"

namespace pc::exec {
namespace {

constexpr int kDefaultRuns = 200;
constexpr double kGoalVersusScript = 1.2;
constexpr double kMillisecondsPerSecond = 1e3;

bool ExecTrue(const char* program, const char* tail) {
  uint8_t code = 1;
  return dos::Exec(program, tail, code).ok() && code == 0;
}

// One way of starting the child.
struct Way {
  std::string label;
  std::function<bool()> run;
};

int Run(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : kDefaultRuns;
  test::VirtualHost host;
  Machine machine(host);
  machine.program_path = (std::filesystem::path(COMMAND_COM).parent_path() / "packdesk").string();
  if (const char* path = std::getenv("PATH")) machine.environment["PATH"] = path;
  const char* true_path = std::filesystem::exists("/usr/bin/true") ? "/usr/bin/true" : "/bin/true";
  const testsupport::Command script{.argv = {"script", "-qec", "true", "/dev/null"}};
  const Way ways[] = {
      {std::string("4B00h ") + true_path, [&] { return ExecTrue(true_path, ""); }},
      {"4B00h \\COMMAND.COM /C TRUE", [] { return ExecTrue("\\COMMAND.COM", "/C TRUE"); }},
      {"script -qec true /dev/null", [&] { return testsupport::RunCommand(script).has_value(); }},
  };
  double ms[std::size(ways)];
  for (size_t i = 0; i < std::size(ways); ++i) {
    const std::optional<testsupport::Timings> timings = testsupport::TimeRuns(runs, ways[i].run);
    if (!timings) {
      std::fprintf(stderr, "a run of %s failed\n", ways[i].label.c_str());
      return 1;
    }
    ms[i] = timings->Median() * kMillisecondsPerSecond;
  }

  std::printf("the median of %d runs each\n", runs);
  for (size_t i = 0; i < std::size(ways); ++i) {
    testsupport::PrintFigure(ways[i].label, ms[i], "ms");
  }
  testsupport::Goals goals;
  goals.Check("4B00h / script", ms[0] / ms[2], "", testsupport::AtMost(kGoalVersusScript));
  testsupport::PrintFigure("via interpreter / script", ms[1] / ms[2], "");
  goals.PrintVerdict();
  return 0;
}

}  // namespace
}  // namespace pc::exec

int main(int argc, char** argv) {
  return pc::exec::Run(argc, argv);
}
