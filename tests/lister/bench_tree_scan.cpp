// Times `pakscan --recursive --format=tsv` on a generated tree of small EXE files against
// `find DIR -name '*.EXE' -exec file -b {} +` and the floor of reading the same bytes,
// `find DIR -type f | xargs head -c 32 >/dev/null`, and checks the goals: at least 10 times
// faster than file, within 2 times the floor.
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

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr size_t kFileBytes = 256;
constexpr double kGoalVersusFile = 10.0;
constexpr double kGoalVersusFloor = 2.0;

struct Options {
  std::string pakscan = PAKSCAN_PATH;
  int dirs = 1000;
  int files_per_dir = 100;
  int runs = 3;
  bool keep = false;
};

// One file of the tree: by turns LZEXE 0.91, LZEXE 0.90, a plain EXE header and text.
std::string FileContents(int i) {
  std::string bytes(kFileBytes, '\0');
  static const char* const kMarks[] = {"LZ91", "LZ09", "\0\0\0\0"};
  if (i % 4 == 3) return std::string(kFileBytes, 'T');
  bytes[0] = 'M';
  bytes[1] = 'Z';
  std::memcpy(&bytes[28], kMarks[i % 4], 4);
  return bytes;
}

void Generate(const fs::path& root, const Options& o) {
  for (int d = 0; d < o.dirs; ++d) {
    char dir_name[32];
    std::snprintf(dir_name, sizeof dir_name, "D%04d/S%02d", d / 10, d % 10);
    fs::path dir = root / dir_name;
    fs::create_directories(dir);
    for (int f = 0; f < o.files_per_dir; ++f) {
      char name[32];
      std::snprintf(name, sizeof name, "P%05d.EXE", f);
      std::ofstream(dir / name, std::ios::binary) << FileContents(d * o.files_per_dir + f);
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
  // A warm-up round, then each timed round runs every tool once, so that a machine slower for a
  // while weighs on all of them alike.
  bool ok = true;
  for (int round = 0; round <= options.runs && ok; ++round) {
    for (Contender& c : tools) {
      double seconds = TimeCommand(c.command);
      if (seconds < 0) {
        std::fprintf(stderr, "failed: %s\n", c.command.c_str());
        ok = false;
        break;
      }
      if (round > 0 && (c.best < 0 || seconds < c.best)) c.best = seconds;
    }
  }
  const long files = static_cast<long>(options.dirs) * options.files_per_dir;
  size_t records = 0;
  {
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) ++records;
  }
  if (ok && records != static_cast<size_t>(files) + 1) {
    std::fprintf(stderr, "pakscan wrote %zu lines for %ld files\n", records, files);
    ok = false;
  }
  if (ok) {
    const double versus_file = tools[1].best / tools[0].best;
    const double versus_floor = tools[0].best / tools[2].best;
    std::printf("%ld files in %d directories\n", files, options.dirs);
    for (const Contender& c : tools) std::printf("  %-10s %8.3f s\n", c.name, c.best);
    std::printf("  find|file / pakscan  %6.1f  (goal at least %.0f)\n", versus_file,
                kGoalVersusFile);
    std::printf("  pakscan / find|head  %6.2f  (goal at most %.0f)\n", versus_floor,
                kGoalVersusFloor);
    ok = versus_file >= kGoalVersusFile && versus_floor <= kGoalVersusFloor;
    std::printf(ok ? "all goals met\n" : "some goals missed\n");
  }
  if (options.keep) {
    std::printf("files kept in %s\n", root.c_str());
  } else {
    fs::remove_all(root);
  }
  return ok ? 0 : 1;
}
