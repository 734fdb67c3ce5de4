// SPDX-License-Identifier: MIT
// Times `pakscan --recursive --format=tsv` on a generated tree of EXE files of every kind (the
// fixtures of tests/formats, in turn) against `find DIR -name '*.EXE' -exec file -b {} +` and
// the floor of reading the headers, `find DIR -type f | xargs head -c 32 >/dev/null`, and checks
// the goals: at least 20 times faster than file, within 1.5 times the floor, and memory that
// does not grow with the tree (the scan of one top directory against the scan of all).
//
//   bench_tree_scan [--pakscan PATH] [--dirs N] [--files-per-dir N] [--runs N] [--keep]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/formats/format_fixtures.h"

namespace fs = std::filesystem;

namespace {

constexpr double kGoalVersusFile = 20.0;
constexpr double kGoalVersusFloor = 1.5;
// What the scan of the whole tree may hold beyond the scan of one top directory.
constexpr long kGoalMemoryGrowthKib = 1024;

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

// Runs the shell command; the seconds it took, or -1 when it failed.
double TimeCommand(const std::string& command) {
  auto start = std::chrono::steady_clock::now();
  int status = std::system(command.c_str());
  auto end = std::chrono::steady_clock::now();
  if (status != 0) return -1;
  return std::chrono::duration<double>(end - start).count();
}

// The largest resident size in KiB of pakscan scanning `tree`, its records to /dev/null; -1
// when it failed.
long PakscanMemory(const std::string& pakscan, const fs::path& tree) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd < 0 || dup2(null_fd, STDOUT_FILENO) < 0) _exit(127);
    execl(pakscan.c_str(), pakscan.c_str(), "--recursive", "--format=tsv", tree.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return -1;
  }
  return usage.ru_maxrss;
}

struct Contender {
  const char* name;
  std::string command;
  double best = -1;
};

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

// A warm-up round, then each timed round runs every tool once, so that a machine slower for a
// while weighs on all of them alike. False when a tool failed.
bool TimeRounds(std::vector<Contender>& tools, int runs) {
  for (int round = 0; round <= runs; ++round) {
    for (Contender& c : tools) {
      const double seconds = TimeCommand(c.command);
      if (seconds < 0) {
        std::fprintf(stderr, "failed: %s\n", c.command.c_str());
        return false;
      }
      if (round > 0 && (c.best < 0 || seconds < c.best)) c.best = seconds;
    }
  }
  return true;
}

size_t CountLines(const fs::path& file) {
  size_t lines = 0;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) ++lines;
  return lines;
}

// Prints the figures and the ratios; whether the speed goals are met.
bool ReportSpeed(const std::vector<Contender>& tools, long files, int dirs) {
  const double versus_file = tools[1].best / tools[0].best;
  const double versus_floor = tools[0].best / tools[2].best;
  std::printf("%ld files in %d directories, every kind in turn\n", files, dirs);
  for (const Contender& c : tools) std::printf("  %-10s %8.3f s\n", c.name, c.best);
  std::printf("  find|file / pakscan  %6.1f  (goal at least %.0f)\n", versus_file, kGoalVersusFile);
  std::printf("  pakscan / find|head  %6.2f  (goal at most %.1f)\n", versus_floor,
              kGoalVersusFloor);
  return versus_file >= kGoalVersusFile && versus_floor <= kGoalVersusFloor;
}

// Prints pakscan's largest resident size for one top directory and for the whole tree; whether
// the whole tree's stays within the goal.
bool ReportMemory(const std::string& pakscan, const fs::path& tree) {
  const fs::path part = tree / "D0000";
  const long part_kib = PakscanMemory(pakscan, part);
  const long whole_kib = PakscanMemory(pakscan, tree);
  if (part_kib < 0 || whole_kib < 0) {
    std::fprintf(stderr, "pakscan failed when its memory was measured\n");
    return false;
  }
  std::printf(
      "  pakscan memory: %ld KiB for %s, %ld KiB for the tree (goal: at most %ld KiB "
      "more)\n",
      part_kib, part.filename().c_str(), whole_kib, kGoalMemoryGrowthKib);
  return whole_kib - part_kib <= kGoalMemoryGrowthKib;
}

}  // namespace

int main(int argc, char** argv) {
  Options options = ParseOptions(argc, argv);
  std::string pattern = (fs::temp_directory_path() / "bench_tree_scan.XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    return 2;
  }
  const fs::path root = pattern;
  const fs::path tree = root / "tree";
  const fs::path out = root / "out.tsv";
  Generate(tree, options);
  sync();

  const std::string tree_path = tree.string();
  const std::string t = "'" + tree_path + "'";
  std::vector<Contender> tools = {
      {"pakscan",
       "'" + options.pakscan + "' --recursive --format=tsv " + t + " > '" + out.string() + "'"},
      {"find|file", "find " + t + " -name '*.EXE' -exec file -b {} + > /dev/null"},
      {"find|head", "find " + t + " -type f | xargs head -q -c 32 > /dev/null"},
  };
  bool ok = TimeRounds(tools, options.runs);
  const long files = static_cast<long>(options.dirs) * options.files_per_dir;
  const size_t records = ok ? CountLines(out) : 0;
  if (ok && records != static_cast<size_t>(files) + 1) {
    std::fprintf(stderr, "pakscan wrote %zu lines for %ld files\n", records, files);
    ok = false;
  }
  if (ok) {
    const bool fast = ReportSpeed(tools, files, options.dirs);
    const bool flat = ReportMemory(options.pakscan, tree);
    ok = fast && flat;
    std::printf(ok ? "all goals met\n" : "some goals missed\n");
  }
  if (options.keep) {
    std::printf("files kept in %s\n", root.c_str());
  } else {
    fs::remove_all(root);
  }
  return ok ? 0 : 1;
}
