// SPDX-License-Identifier: MIT
// Times `pakscan --recursive --format=tsv` on a generated tree of EXE files of every kind (the
// fixtures of tests/formats, in turn) against `find DIR -name '*.EXE' -exec file -b {} +` and
// the floor of reading the headers, `find DIR -type f | xargs head -c 32 >/dev/null`, and checks
// the goals: at least 20 times faster than file, within 1.5 times the floor, and memory that
// does not grow with the tree (the scan of one top directory against the scan of all).
//
//   bench_tree_scan [--pakscan PATH] [--dirs N] [--files-per-dir N] [--runs N] [--keep]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/formats/format_fixtures.h"
#include "tests/support/bench_command.h"
#include "tests/support/bench_report.h"
#include "tests/support/scratch_dir.h"

namespace pakscan {
namespace {

namespace fs = std::filesystem;
using testsupport::Command;

constexpr double kGoalVersusFile = 20.0;
constexpr double kGoalVersusFloor = 1.5;
// What the scan of the whole tree may hold beyond the scan of one top directory.
constexpr double kGoalMemoryGrowthKib = 1024;
// The top directory whose scan the whole tree's is held against.
constexpr const char* kPartDir = "D0000";

struct Options {
  std::string pakscan = PAKSCAN_PATH;
  int dirs = 1000;
  int files_per_dir = 100;
  int runs = 3;
  bool keep = false;
};

// The tree: each file one of the fixtures, by turns.
void Generate(const fs::path& root, const Options& o) {
  const std::vector<formats::test::NamedFixture> fixtures = formats::test::KindFixtures();
  for (int d = 0; d < o.dirs; ++d) {
    char dir_name[32];
    std::snprintf(dir_name, sizeof dir_name, "D%04d/S%02d", d / 10, d % 10);
    fs::path dir = root / dir_name;
    fs::create_directories(dir);
    for (int f = 0; f < o.files_per_dir; ++f) {
      char name[32];
      std::snprintf(name, sizeof name, "P%05d.EXE", f);
      const formats::test::Bytes& bytes =
          fixtures[static_cast<size_t>(d * o.files_per_dir + f) % fixtures.size()].bytes;
      std::ofstream(dir / name, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
    }
  }
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--pakscan" && i + 1 < argc) {
      o.pakscan = argv[++i];
    } else if (a == "--dirs" && i + 1 < argc) {
      o.dirs = std::atoi(argv[++i]);
    } else if (a == "--files-per-dir" && i + 1 < argc) {
      o.files_per_dir = std::atoi(argv[++i]);
    } else if (a == "--runs" && i + 1 < argc) {
      o.runs = std::atoi(argv[++i]);
    } else if (a == "--keep") {
      o.keep = true;
    } else {
      std::fprintf(stderr,
                   "usage: %s [--pakscan PATH] [--dirs N] [--files-per-dir N] [--runs N] "
                   "[--keep]\n",
                   argv[0]);
      std::exit(2);
    }
  }
  return o;
}

// pakscan's scan of `tree`, its records to `out`.
Command PakscanScan(const std::string& pakscan, const fs::path& tree, const fs::path& out) {
  return {.argv = {pakscan, "--recursive", "--format=tsv", tree.string()}, .out = out};
}

// Prints the best times of the three commands and checks the ratios to the two reference ones.
void ReportSpeed(const std::vector<testsupport::Timings>& timings, long files, const Options& o,
                 testsupport::Goals& goals) {
  const double pakscan = timings[0].Best(), file = timings[1].Best(), floor = timings[2].Best();
  std::printf("%ld files in %d directories, every kind in turn, best of %d round%s\n", files,
              o.dirs, o.runs, o.runs == 1 ? "" : "s");
  testsupport::PrintFigure("pakscan --recursive --format=tsv", pakscan, "s");
  testsupport::PrintFigure("find -exec file -b", file, "s");
  testsupport::PrintFigure("find | xargs head -c 32", floor, "s");
  goals.Check("find -exec file / pakscan", file / pakscan, "",
              testsupport::AtLeast(kGoalVersusFile));
  goals.Check("pakscan / find | xargs head -c 32", pakscan / floor, "",
              testsupport::AtMost(kGoalVersusFloor));
}

// Prints pakscan's largest resident size for one top directory and for the whole tree, and
// checks that the whole tree's stays within the goal; false when pakscan failed.
bool ReportMemory(const std::string& pakscan, const fs::path& tree, testsupport::Goals& goals) {
  const auto part = testsupport::RunCommand(PakscanScan(pakscan, tree / kPartDir, "/dev/null"));
  const auto whole = testsupport::RunCommand(PakscanScan(pakscan, tree, "/dev/null"));
  if (!part || !whole) {
    std::fprintf(stderr, "pakscan failed when its memory was measured\n");
    return false;
  }
  testsupport::PrintFigure(std::string("pakscan peak memory, ") + kPartDir,
                           static_cast<double>(part->peak_kib), "KiB");
  testsupport::PrintFigure("pakscan peak memory, the tree", static_cast<double>(whole->peak_kib),
                           "KiB");
  goals.Check("pakscan peak memory, the tree beyond " + std::string(kPartDir),
              static_cast<double>(whole->peak_kib - part->peak_kib), "KiB",
              testsupport::AtMost(kGoalMemoryGrowthKib));
  return true;
}

int Run(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  testsupport::ScratchDir root("bench_tree_scan");
  if (options.keep) root.Keep();
  const fs::path tree = root.path() / "tree";
  const fs::path out = root.path() / "out.tsv";
  Generate(tree, options);
  sync();

  const std::vector<Command> contenders = {
      PakscanScan(options.pakscan, tree, out),
      {.argv = {"find", tree.string(), "-name", "*.EXE", "-exec", "file", "-b", "{}", "+"}},
      {.argv = {"sh", "-c", "find \"$1\" -type f | xargs head -q -c 32", "sh", tree.string()}},
  };
  const auto timings = testsupport::TimeRounds(contenders, options.runs);
  if (!timings) return 1;
  const long files = static_cast<long>(options.dirs) * options.files_per_dir;
  const size_t records = testsupport::CountLines(out);
  if (records != static_cast<size_t>(files) + 1) {
    std::fprintf(stderr, "pakscan wrote %zu lines for %ld files\n", records, files);
    return 1;
  }
  testsupport::Goals goals;
  ReportSpeed(*timings, files, options, goals);
  if (!ReportMemory(options.pakscan, tree, goals)) return 1;
  goals.PrintVerdict();
  return goals.met() ? 0 : 1;
}

}  // namespace
}  // namespace pakscan

int main(int argc, char** argv) {
  return pakscan::Run(argc, argv);
}
