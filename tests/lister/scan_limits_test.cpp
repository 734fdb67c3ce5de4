// SPDX-License-Identifier: MIT
// The host scan at the limits of the machine, as the built program: a tree deeper than any stack
// or descriptor table would allow a recursive walk, an address space too small for a directory's
// listing, results that cannot be written, and a stop signal in the middle of a scan.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "lister/exit_status.h"
#include "lister/host_scan.h"
#include "lister_fixture.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace pakscan {
namespace {

using test::ReadFile;

constexpr char kSubdirectory[] = "d";

// 64 bytes of an EXE header without the LZEXE signature: a "plain" record.
const std::string kPlainExe = "MZ" + std::string(62, '\0');

// A chain of `depth` directories named "d" below a new directory, with files at the levels asked
// (level 0 is the top itself). Its paths are longer than PATH_MAX, so it is made and removed
// through descriptors, one level at a time; the lowest level's stays open for the way back up.
// It goes on a memory file system when there is one (a disk can take seconds to remove 20,000
// directories), else below `scratch`.
class DeepTree {
 public:
  DeepTree(const fs::path& scratch, int depth, std::map<int, std::vector<std::string>> files)
      : files_(std::move(files)) {
    const fs::path memory = "/dev/shm";
    std::string pattern = ((fs::is_directory(memory) ? memory : scratch) / "deep.XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    top_ = pattern;
    int fd = open(top_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; fd >= 0; ++level) {
      for (const std::string& name : files_[level]) {
        int file = openat(fd, name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (file >= 0 && write(file, kPlainExe.data(), kPlainExe.size()) > 0) close(file);
      }
      made_ = level;
      if (level == depth || mkdirat(fd, kSubdirectory, 0755) != 0) break;
      const int next = openat(fd, kSubdirectory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      close(fd);
      fd = next;
    }
    lowest_fd_ = fd;
    whole_ = made_ == depth;
  }
  // From the bottom up: the files of a level, then the level itself from its parent.
  ~DeepTree() {
    int fd = lowest_fd_;
    for (int level = made_; fd >= 0; --level) {
      for (const std::string& name : files_[level]) unlinkat(fd, name.c_str(), 0);
      const int parent = level > 0 ? openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
      close(fd);
      if (parent >= 0) unlinkat(parent, kSubdirectory, AT_REMOVEDIR);
      fd = parent;
    }
    if (!top_.empty()) rmdir(top_.c_str());
  }
  DeepTree(const DeepTree&) = delete;
  DeepTree& operator=(const DeepTree&) = delete;

  bool whole() const { return whole_; }
  const std::string& top() const { return top_; }

 private:
  std::string top_;
  std::map<int, std::vector<std::string>> files_;
  int made_ = -1;
  int lowest_fd_ = -1;
  bool whole_ = false;
};

// The path of `name` at `level` of a deep tree below `top`.
std::string DeepPath(const std::string& top, int level, const std::string& name) {
  std::string path = top;
  for (int i = 0; i < level; ++i) path += std::string("/") + kSubdirectory;
  return path + "/" + name;
}

struct Limits {
  rlim_t address_space = RLIM_INFINITY;
  rlim_t open_files = RLIM_INFINITY;
};

// What a run of the built program left: its wait status and its standard error.
struct Ended {
  int status = -1;
  std::string err;

  bool ExitedWith(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
};

class ScanLimitsTest : public test::ListerTest {
 protected:
  // Starts pakscan in the scratch directory with standard output on `out_fd` (closed when it is
  // -1), standard error to a scratch file, standard input from /dev/null, and the limits.
  pid_t Start(const std::vector<std::string>& args, int out_fd, const Limits& limits = {}) {
    std::vector<std::string> argv = {PAKSCAN_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& a : argv) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    const std::string err = ErrPath();
    const pid_t pid = fork();
    if (pid != 0) return pid;
    const int in_fd = open("/dev/null", O_RDONLY);
    const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in_fd < 0 || err_fd < 0 || chdir(dir.c_str()) != 0) _exit(127);
    dup2(in_fd, STDIN_FILENO);
    dup2(err_fd, STDERR_FILENO);
    if (out_fd >= 0) {
      dup2(out_fd, STDOUT_FILENO);
    } else {
      close(STDOUT_FILENO);
    }
    for (const auto& [resource, value] : {std::pair{RLIMIT_AS, limits.address_space},
                                          std::pair{RLIMIT_NOFILE, limits.open_files}}) {
      const rlimit limit{value, value};
      if (value != RLIM_INFINITY && setrlimit(resource, &limit) != 0) _exit(127);
    }
    execv(pointers[0], pointers.data());
    _exit(127);
  }
  Ended Wait(pid_t pid) {
    Ended ended;
    if (waitpid(pid, &ended.status, 0) != pid) ADD_FAILURE() << "no such child";
    ended.err = ReadFile(ErrPath());
    return ended;
  }
  // A run with standard output to the file `out` ("" for a closed standard output).
  Ended Run(const std::vector<std::string>& args, const std::string& out,
            const Limits& limits = {}) {
    const int out_fd = out.empty() ? -1 : open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const pid_t pid = Start(args, out_fd, limits);
    if (out_fd >= 0) close(out_fd);
    return Wait(pid);
  }
  std::string OutPath() const { return (dir / "..out").string(); }
  std::string ErrPath() const { return (dir / "..err").string(); }

  // `count` plain EXE files spread over directories of 100, below `top`.
  void MakeFiles(const std::string& top, int count) {
    for (int i = 0; i < count; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "%s/dir%03d/FILE%04d.EXE", top.c_str(), i / 100, i);
      MakeFile(name, kPlainExe);
    }
  }
};

// 20,000 levels: a recursive walk ran out of stack there (and would need a descriptor per level);
// the scan keeps its place on the heap and at most a few dozen descriptors open, and the
// records come in the order of a depth-first walk.
TEST_F(ScanLimitsTest, TreeOfAnyDepth) {
  constexpr int kDepth = 20000;
  const std::vector<int> levels = {0, 1, 33, 34, 5000, kDepth - 1, kDepth};
  std::map<int, std::vector<std::string>> files;
  for (int level : levels) files[level] = {"A.EXE", "z.exe"};
  DeepTree tree(dir, kDepth, files);
  ASSERT_TRUE(tree.whole());
  std::string expected;
  for (int level : levels) expected += DeepPath(tree.top(), level, "A.EXE") + ": plain\n";
  for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
    expected += DeepPath(tree.top(), *level, "z.exe") + ": plain\n";
  }
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--recursive", tree.top()},
                                               {"--recursive", "--follow", tree.top()}}) {
    SCOPED_TRACE(args[1]);
    Ended ended = Run(args, OutPath(), {.open_files = 64});
    EXPECT_TRUE(ended.ExitedWith(kScanAllRead)) << "status " << ended.status;
    EXPECT_EQ(ended.err, "");
    const std::string out = ReadFile(OutPath());
    EXPECT_TRUE(out == expected) << "records of " << out.size() << " bytes, not the "
                                 << expected.size() << " expected";
  }
}

// An address space too small for one directory's listing: that directory gets a notice and the
// scan goes on with the next path; the status is the listing's for memory that ran out. The
// limit is found for this build: the smallest that a scan of the small directories needs, and a
// little more, far below what the large listing takes.
TEST_F(ScanLimitsTest, ListingTooLargeForMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit leaves";
#else
  MakeFile("a/A.EXE", kPlainExe);
  MakeFile("c/C.EXE", kPlainExe);
  const std::vector<std::string> small = {"--recursive", "a", "c"};
  rlim_t enough = 0;
  for (rlim_t megabytes = 2; megabytes <= 256 && enough == 0; ++megabytes) {
    if (Run(small, "/dev/null", {.address_space = megabytes << 20}).ExitedWith(0)) {
      enough = megabytes << 20;
    }
  }
  ASSERT_NE(enough, 0u) << "no limit up to 256 MB lets the scan run";

  // About 8 MB of names, four times the room left.
  constexpr int kEntries = 25000;
  fs::create_directory(dir / "big");
  const int big = open((dir / "big").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(big, 0);
  for (int i = 0; i < kEntries; ++i) {
    char name[256];
    std::snprintf(name, sizeof name, "%06d%s.EXE", i, std::string(230, 'n').c_str());
    close(openat(big, name, O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
  }
  close(big);
  const Limits limits{.address_space = enough + (2 << 20)};
  Ended ended = Run({"--recursive", "a", "big", "c"}, OutPath(), limits);
  EXPECT_TRUE(ended.ExitedWith(kScanOutOfMemory)) << "status " << ended.status;
  EXPECT_EQ(ended.err, "pakscan: big: out of memory, not scanned\n");
  EXPECT_EQ(ReadFile(OutPath()), "a/A.EXE: plain\nc/C.EXE: plain\n");

  Ended unlimited = Run({"--recursive", "a", "big", "c"}, "/dev/null");
  EXPECT_TRUE(unlimited.ExitedWith(kScanAllRead)) << "status " << unlimited.status;
#endif
}

// A full disk or a closed standard output, in every form of the records, for a few records
// (written at the end) and for more than a batch (written while the scan goes on): one notice,
// the listing's status for the failed write, and no scan beyond it.
TEST_F(ScanLimitsTest, FailedWriteOfTheRecords) {
  MakeFile("few/A.EXE", kPlainExe);
  MakeFiles("many", 2000);
  struct Case {
    const char* target;  // "" for a closed standard output
    int status;
    const char* notice;
  };
  const Case cases[] = {
      {"/dev/full", 101, "pakscan: write error 101 on standard output\n"},
      {"", 6, "pakscan: write error 6 on standard output\n"},
  };
  for (const Case& c : cases) {
    for (const char* format : {"--recursive", "--format=tsv", "--format=json"}) {
      for (const char* tree : {"few", "many"}) {
        SCOPED_TRACE(std::string(c.target) + " " + format + " " + tree);
        Ended ended = Run({"--recursive", format, tree}, c.target);
        EXPECT_TRUE(ended.ExitedWith(c.status)) << "status " << ended.status;
        EXPECT_EQ(ended.err, c.notice);
      }
    }
  }
}

// SIGINT, SIGTERM or SIGHUP while the scan writes its JSON records into a pipe that nobody reads
// until it is full: the program ends by that signal, and what reached the pipe is a run of whole
// records, each a JSON object of its own, fewer than the tree holds.
TEST_F(ScanLimitsTest, StopSignalEndsOnAWholeRecord) {
  constexpr int kFiles = 5000;
  MakeFiles("tree", kFiles);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    int pipe_fds[2];
    ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
    const pid_t pid = Start({"--recursive", "--format=json", "tree"}, pipe_fds[1]);
    close(pipe_fds[1]);
    // The scan waits on the full pipe once what it holds stops growing.
    int queued = 0, before = -1;
    for (auto deadline = std::chrono::steady_clock::now() + 20s;
         (queued < 32768 || queued != before) && std::chrono::steady_clock::now() < deadline;) {
      before = queued;
      std::this_thread::sleep_for(100ms);
      ioctl(pipe_fds[0], FIONREAD, &queued);
    }
    ASSERT_EQ(kill(pid, signal), 0);
    std::string written;
    char buffer[65536];
    for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
      written.append(buffer, static_cast<size_t>(n));
    }
    close(pipe_fds[0]);
    Ended ended = Wait(pid);
    EXPECT_TRUE(WIFSIGNALED(ended.status) && WTERMSIG(ended.status) == signal)
        << "status " << ended.status;
    EXPECT_EQ(ended.err, "");
    ASSERT_TRUE(written.ends_with("}\n")) << written.substr(written.size() - 40);
    size_t records = 0;
    for (size_t at = 0; at < written.size(); ++records) {
      const size_t end = written.find('\n', at);
      const std::string line = written.substr(at, end - at);
      char name[64];
      std::snprintf(name, sizeof name, "{\"path\":\"tree/dir%03zu/FILE%04zu.EXE\"", records / 100,
                    records);
      ASSERT_TRUE(line.starts_with(name) &&
                  line.ends_with(",\"size\":64,\"flags\":[],\"overlay\":0,\"reason\":\"\"}"))
          << line;
      at = end + 1;
    }
    EXPECT_GT(records, 500u);
    EXPECT_LT(records, static_cast<size_t>(kFiles)) << "the scan was not cut short";
  }
}

}  // namespace
}  // namespace pakscan
