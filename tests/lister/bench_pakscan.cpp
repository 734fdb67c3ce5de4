// SPDX-License-Identifier: MIT
// Times pakscan on generated directories of small EXE files against `file -b` (libmagic tells
// LZEXE 0.90 and 0.91 apart too) and `head -c 32` (reading the same bytes, the floor), and checks
// the goals: at least 10 times faster than file, within 2 times head, and 100,000 files within
// 12 times 10,000.
//
//   bench_pakscan [--pakscan PATH] [--sizes 1000,10000,100000] [--runs N] [--keep]
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr size_t kFileBytes = 256;
constexpr double kGoalVersusFile = 10.0;
constexpr double kGoalVersusHead = 2.0;
constexpr double kAimVersusHead = 1.5;
constexpr double kGoalGrowth = 12.0;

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

// Fills dir with n files, created in a scattered order, and writes their names, one a line and
// NUL-separated, for the reference tools.
void Generate(const fs::path& dir, int n, const fs::path& lines, const fs::path& nuls) {
  fs::create_directories(dir);
  std::vector<int> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  std::shuffle(order.begin(), order.end(), std::mt19937(12345));
  std::ofstream by_line(lines), by_nul(nuls);
  for (int i : order) {
    char name[32];
    std::snprintf(name, sizeof name, "P%07d.EXE", i);
    std::ofstream(dir / name, std::ios::binary) << FileContents(i);
    by_line << name << '\n';
    by_nul << name << '\0';
  }
}

// Runs argv in dir with standard output to out; gives the seconds it took, or -1 on failure.
// pakscan runs at a terminal (a pseudo-terminal), as a user runs `pakscan > out`; the reference
// tools run without one.
double TimeRun(const std::vector<std::string>& argv, const fs::path& dir, const fs::path& out,
               bool at_terminal) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  auto start = std::chrono::steady_clock::now();
  int master = -1;
  pid_t pid = at_terminal ? forkpty(&master, nullptr, nullptr, nullptr) : fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int null = open("/dev/null", O_RDWR);
    if (fd < 0 || null < 0 || chdir(dir.c_str()) != 0) _exit(127);
    if (!at_terminal) dup2(null, 0);
    dup2(fd, 1);
    dup2(null, 2);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  if (at_terminal) {
    // Takes what the program writes to the terminal, so that it never waits on it.
    while (waitpid(pid, &status, WNOHANG) != pid) {
      pollfd pfd{master, POLLIN, 0};
      char buffer[4096];
      if (poll(&pfd, 1, 5) > 0 && read(master, buffer, sizeof buffer) <= 0) {
        waitpid(pid, &status, 0);
        break;
      }
    }
    close(master);
  } else {
    waitpid(pid, &status, 0);
  }
  auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double>(end - start).count();
}

// One tool of the comparison: how it is run and its best time so far.
struct Contender {
  std::vector<std::string> argv;
  fs::path dir;
  bool at_terminal;
  double best = -1;
};

// A warm-up round and `runs` timed rounds; each round runs every tool once, so that a machine
// that is slower for a while weighs on all of them alike. Gives false when a run fails.
bool TimeRounds(std::vector<Contender>& tools, const fs::path& out, int runs) {
  for (int round = 0; round <= runs; ++round) {
    for (Contender& c : tools) {
      double t = TimeRun(c.argv, c.dir, out, c.at_terminal);
      if (t < 0) return false;
      if (round > 0 && (c.best < 0 || t < c.best)) c.best = t;
    }
  }
  return true;
}

size_t CountLines(const fs::path& file) {
  std::ifstream in(file);
  size_t lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  return lines;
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

struct Figures {
  double pakscan, other_dir, file, head;
};

}  // namespace

int main(int argc, char** argv) {
  Options options = ParseOptions(argc, argv);
  std::string pattern = (fs::temp_directory_path() / "bench_pakscan.XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    return 2;
  }
  fs::path root = pattern;
  bool ok = true;
  std::map<int, Figures> figures;

  std::printf("%9s %12s %12s %12s %12s %13s %13s\n", "files", "pakscan s", "DIR\\*.EXE s",
              "file -b s", "head -c32 s", "file/pakscan", "pakscan/head");
  for (int n : options.sizes) {
    fs::path dir = root / std::to_string(n);
    fs::path lines = root / (std::to_string(n) + ".lines");
    fs::path nuls = root / (std::to_string(n) + ".nuls");
    fs::path out = root / "out.txt";
    Generate(dir, n, lines, nuls);

    // The new files reach the disk first, so that writing them back falls into no tool's runs.
    sync();

    // Each form of the pakscan run lists every file: the heading's three lines and one a file.
    // The second names the directory in the file specification, from its parent.
    std::vector<Contender> tools = {
        {{options.pakscan}, dir, true},
        {{options.pakscan, std::to_string(n) + "\\*.EXE"}, root, true},
        {{"file", "-b", "-f", lines.string()}, dir, false},
        {{"xargs", "-0", "-a", nuls.string(), "head", "-q", "-c", "32"}, dir, false},
    };
    for (size_t i = 0; i < 2 && ok; ++i) {
      size_t listed = TimeRun(tools[i].argv, tools[i].dir, out, true) < 0 ? 0 : CountLines(out);
      if (listed != static_cast<size_t>(n) + 3) {
        std::fprintf(stderr, "pakscan failed on %d files (%zu lines)\n", n, listed);
        ok = false;
      }
    }
    if (!ok) break;
    if (!TimeRounds(tools, out, options.runs)) {
      std::fprintf(stderr, "a timed run failed on %d files\n", n);
      ok = false;
      break;
    }
    Figures f{tools[0].best, tools[1].best, tools[2].best, tools[3].best};
    figures[n] = f;
    std::printf("%9d %12.4f %12.4f %12.4f %12.4f %13.1f %13.2f\n", n, f.pakscan, f.other_dir,
                f.file, f.head, f.file / f.pakscan, f.pakscan / f.head);
    std::fflush(stdout);
  }

  if (ok) {
    for (const auto& [n, f] : figures) {
      double versus_file = f.file / f.pakscan, versus_head = f.pakscan / f.head;
      if (versus_file < kGoalVersusFile) {
        std::printf("goal missed: %d files, pakscan only %.1f times faster than file\n", n,
                    versus_file);
        ok = false;
      }
      if (versus_head > kGoalVersusHead) {
        std::printf("goal missed: %d files, pakscan %.2f times the head floor\n", n, versus_head);
        ok = false;
      } else if (versus_head > kAimVersusHead) {
        std::printf("note: %d files, pakscan %.2f times the head floor (aim %.1f)\n", n,
                    versus_head, kAimVersusHead);
      }
    }
    if (figures.count(10000) && figures.count(100000)) {
      double growth = figures[100000].pakscan / figures[10000].pakscan;
      std::printf("100000 files / 10000 files: %.2f times (goal at most %.0f)\n", growth,
                  kGoalGrowth);
      if (growth > kGoalGrowth) ok = false;
    }
    std::printf(ok ? "all goals met\n" : "some goals missed\n");
  }

  if (options.keep) {
    std::printf("files kept in %s\n", root.c_str());
  } else {
    fs::remove_all(root);
  }
  return ok ? 0 : 1;
}
