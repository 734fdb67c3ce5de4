// SPDX-License-Identifier: MIT
// Times pakscan on generated directories of small EXE files against `file -b` (libmagic tells
// LZEXE 0.90 and 0.91 apart too) and `head -c 32` (reading the same bytes, the floor), and checks
// the goals: at least 10 times faster than file, within 2 times head, and 100,000 files within
// 12 times 10,000.
//
//   bench_pakscan [--pakscan PATH] [--sizes 1000,10000,100000] [--runs N] [--keep]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/bench_command.h"
#include "tests/support/bench_report.h"
#include "tests/support/scratch_dir.h"

namespace pakscan {
namespace {

namespace fs = std::filesystem;
using testsupport::Command;

constexpr size_t kFileBytes = 256;
constexpr double kGoalVersusFile = 10.0;
constexpr double kGoalVersusHead = 2.0;
constexpr double kAimVersusHead = 1.5;
constexpr double kGoalGrowth = 12.0;
constexpr int kGrowthFrom = 10000;
constexpr int kGrowthTo = 100000;
// What pakscan writes before the files: the heading's three lines.
constexpr size_t kHeadingLines = 3;
// The first contenders are the forms of the pakscan run (Contenders).
constexpr size_t kPakscanForms = 2;

struct Options {
  std::string pakscan = PAKSCAN_PATH;
  std::vector<int> sizes = {1000, 10000, 100000};
  int runs = 3;
  bool keep = false;
};

// One file of the benchmark: an EXE header start, by turns LZEXE 0.91, LZEXE 0.90 and plain.
std::string FileContents(int i) {
  std::string bytes(kFileBytes, '\0');
  bytes[0] = 'M';
  bytes[1] = 'Z';
  static const char* const kMarks[] = {"LZ91", "LZ09", "\0\0\0\0"};
  std::memcpy(&bytes[28], kMarks[i % 3], 4);
  return bytes;
}

// Where the files of one size go, and the lists of their names for the reference tools.
struct SizePaths {
  fs::path dir, lines, nuls, out;
};

SizePaths PathsFor(const fs::path& root, int n) {
  const std::string size = std::to_string(n);
  return {root / size, root / (size + ".lines"), root / (size + ".nuls"), root / "out.txt"};
}

// Fills the directory with n files, created in a scattered order, and writes their names, one a
// line and NUL-separated.
void Generate(const SizePaths& paths, int n) {
  fs::create_directories(paths.dir);
  std::vector<int> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  std::shuffle(order.begin(), order.end(), std::mt19937(12345));
  std::ofstream by_line(paths.lines), by_nul(paths.nuls);
  for (int i : order) {
    char name[32];
    std::snprintf(name, sizeof name, "P%07d.EXE", i);
    std::ofstream(paths.dir / name, std::ios::binary) << FileContents(i);
    by_line << name << '\n';
    by_nul << name << '\0';
  }
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--pakscan" && i + 1 < argc) {
      o.pakscan = argv[++i];
    } else if (a == "--sizes" && i + 1 < argc) {
      o.sizes.clear();
      std::stringstream list(argv[++i]);
      for (std::string n; std::getline(list, n, ',');) o.sizes.push_back(std::stoi(n));
    } else if (a == "--runs" && i + 1 < argc) {
      o.runs = std::stoi(argv[++i]);
    } else if (a == "--keep") {
      o.keep = true;
    } else {
      std::fprintf(stderr, "usage: %s [--pakscan PATH] [--sizes N,N,...] [--runs N] [--keep]\n",
                   argv[0]);
      std::exit(2);
    }
  }
  return o;
}

// The best seconds of the four contenders on one directory.
struct Figures {
  double pakscan, other_dir, file, head;
};

// The two forms of the pakscan run, at a terminal (a pseudo-terminal) as a user runs
// `pakscan > out`, and the reference tools, which run without one. The second pakscan form
// names the directory in the file specification, from its parent.
std::vector<Command> Contenders(const Options& options, const SizePaths& paths) {
  const fs::path root = paths.dir.parent_path();
  return {
      {.argv = {options.pakscan}, .dir = paths.dir, .out = paths.out, .at_terminal = true},
      {.argv = {options.pakscan, paths.dir.filename().string() + "\\*.EXE"},
       .dir = root,
       .out = paths.out,
       .at_terminal = true},
      {.argv = {"file", "-b", "-f", paths.lines.string()}, .dir = paths.dir, .out = paths.out},
      {.argv = {"xargs", "-0", "-a", paths.nuls.string(), "head", "-q", "-c", "32"},
       .dir = paths.dir,
       .out = paths.out},
  };
}

// Whether each form of the pakscan run lists every one of the n files.
bool ListsEveryFile(const std::vector<Command>& contenders, int n) {
  for (size_t i = 0; i < kPakscanForms; ++i) {
    const bool ran = testsupport::RunCommand(contenders[i]).has_value();
    const size_t listed = ran ? testsupport::CountLines(contenders[i].out) : 0;
    if (listed != static_cast<size_t>(n) + kHeadingLines) {
      std::fprintf(stderr, "pakscan failed on %d files (%zu lines)\n", n, listed);
      return false;
    }
  }
  return true;
}

// Generates the directory of n files, checks pakscan's listing of it and times the four tools;
// prints their figures and checks the goals of the ratios. Nullopt when a run failed.
std::optional<Figures> Measure(const Options& options, const fs::path& root, int n,
                               testsupport::Goals& goals) {
  const SizePaths paths = PathsFor(root, n);
  Generate(paths, n);
  // The new files reach the disk first, so that writing them back falls into no tool's runs.
  sync();
  const std::vector<Command> contenders = Contenders(options, paths);
  if (!ListsEveryFile(contenders, n)) return std::nullopt;
  const auto timings = testsupport::TimeRounds(contenders, options.runs);
  if (!timings) return std::nullopt;
  const Figures f{(*timings)[0].Best(), (*timings)[1].Best(), (*timings)[2].Best(),
                  (*timings)[3].Best()};
  std::printf("%d files, best of %d round%s\n", n, options.runs, options.runs == 1 ? "" : "s");
  testsupport::PrintFigure("pakscan", f.pakscan, "s");
  testsupport::PrintFigure("pakscan DIR\\*.EXE", f.other_dir, "s");
  testsupport::PrintFigure("file -b", f.file, "s");
  testsupport::PrintFigure("xargs head -c 32", f.head, "s");
  goals.Check("file -b / pakscan", f.file / f.pakscan, "", testsupport::AtLeast(kGoalVersusFile));
  goals.Check("pakscan / head -c 32", f.pakscan / f.head, "",
              testsupport::AtMost(kGoalVersusHead, kAimVersusHead));
  std::fflush(stdout);
  return f;
}

int Run(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  testsupport::ScratchDir root("bench_pakscan");
  if (options.keep) root.Keep();
  testsupport::Goals goals;
  std::map<int, Figures> figures;
  for (int n : options.sizes) {
    const std::optional<Figures> f = Measure(options, root.path(), n, goals);
    if (!f) return 1;
    figures[n] = *f;
  }
  if (figures.count(kGrowthFrom) && figures.count(kGrowthTo)) {
    goals.Check("pakscan, " + std::to_string(kGrowthTo) + " files / " +
                    std::to_string(kGrowthFrom) + " files",
                figures[kGrowthTo].pakscan / figures[kGrowthFrom].pakscan, "",
                testsupport::AtMost(kGoalGrowth));
  }
  goals.PrintVerdict();
  return goals.met() ? 0 : 1;
}

}  // namespace
}  // namespace pakscan

int main(int argc, char** argv) {
  return pakscan::Run(argc, argv);
}
