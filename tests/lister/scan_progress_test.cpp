// SPDX-License-Identifier: MIT
// SPDX-License-Identifier: MIT
// SPDX-License-Identifier: MIT
// The progress line of a host scan on a terminal and the summary at its end: drawn only after
// the delay, rewritten in place, erased before each record and notice that reaches the terminal
// and at the end; the summary's counts by kind, errors included.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>

#include "lister/exit_status.h"
#include "lister/scan_progress.h"
#include "lister/tree_scan.h"
#include "lister_fixture.h"

namespace pakscan {
namespace {

using test::ProgramRun;

// What erases a progress line of `width` characters.
std::string Erasure(size_t width) {
  std::string erasure = "\r";
  erasure.append(width, ' ');
  erasure += '\r';
  return erasure;
}

std::string Written(const std::function<void(std::FILE*)>& steps) {
  char* text = nullptr;
  size_t size = 0;
  std::FILE* stream = open_memstream(&text, &size);
  steps(stream);
  std::fclose(stream);
  std::string written(text, size);
  std::free(text);
  return written;
}

TEST(ScanProgress, DrawnAfterTheDelayRewrittenAndErased) {
  EXPECT_EQ(Written([](std::FILE* s) {
              ScanProgress progress(s, true);
              for (int i = 0; i < 1000; ++i) progress.Count();
              progress.Clear();
            }),
            "")
      << "a scan shorter than the delay shows nothing";
  EXPECT_EQ(Written([](std::FILE* s) {
              ScanProgress progress(s, false, {});
              progress.Count();
            }),
            "")
      << "nothing when standard error is not a terminal";
  const std::string drawn = Written([](std::FILE* s) {
    ScanProgress progress(s, true, {});
    progress.Count();
    progress.Count();  // within the redraw interval: not drawn again
    progress.Clear();
    progress.Clear();  // nothing left to erase
  });
  ASSERT_TRUE(drawn.starts_with("\rpakscan: 1 files, ")) << drawn;
  const size_t width = drawn.find('\r', 1) - 1;
  EXPECT_TRUE(drawn.substr(1, width).ends_with(" files/s")) << drawn;
  EXPECT_EQ(drawn.substr(width + 1), Erasure(width));
}

class ScanSummaryTest : public test::ListerTest {};

TEST_F(ScanSummaryTest, CountsOfEachKindAndTheErrors) {
  MakeExe("A.EXE", "LZ91");
  MakeExe("B.EXE", "LZ09");
  MakeExe("C.EXE", "");
  MakeFile("D.EXE", "text");
  const ProgramRun run = RunProgram({"--summary", "--format=tsv", ".", "NOSUCH"}, "", {}, false);
  EXPECT_EQ(run.code, kScanSomeUnread);
  EXPECT_EQ(run.err,
            "pakscan: NOSUCH: No such file or directory\n"
            "pakscan: 5 records: 2 lzexe, 1 plain, 1 not-mz, 1 error\n");
  EXPECT_EQ(run.out.find("records:"), std::string::npos) << "the records stay clean";
  // Filtered: only the records written count.
  const ProgramRun compressed = RunProgram({"--summary", "/C"}, "", {}, false);
  EXPECT_EQ(compressed.err, "pakscan: 2 records: 2 lzexe\n");
  const ProgramRun none = RunProgram({"--summary", "/C", "C.EXE"}, "", {}, false);
  EXPECT_EQ(none.err, "pakscan: 0 records\n");
}

// The built program with standard error on a terminal, fed a list through a pipe that holds its
// second path back for longer than the delay: the line comes, is erased before the notice, and
// nothing of it reaches the records.
TEST_F(ScanSummaryTest, ProgressOnTheTerminalOnly) {
  MakeExe("A.EXE", "LZ91");
  MakeExe("B.EXE", "");
  ASSERT_EQ(mkfifo((dir / "LIST").c_str(), 0600), 0);
  std::signal(SIGPIPE, SIG_IGN);
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int out = open((dir / "OUT").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) _exit(127);
    dup2(out, 1);
    execl(PAKSCAN_PATH, PAKSCAN_PATH, "--files-from=LIST", "--summary", nullptr);
    _exit(127);
  }
  std::thread writer([&] {
    // Opened once the program has opened its end, and given up on if it never does.
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 1000; ++tries) {
      fd = open((dir / "LIST").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (fd < 0) return;
    const std::string first = "A.EXE\n";
    const std::string rest = "B.EXE\nNOSUCH\n";
    if (write(fd, first.data(), first.size()) < 0) ADD_FAILURE() << "list not written";
    std::this_thread::sleep_for(ScanProgress::kDelay + std::chrono::milliseconds(300));
    if (write(fd, rest.data(), rest.size()) < 0) ADD_FAILURE() << "list not written";
    close(fd);
  });
  std::string terminal;
  char buffer[256];
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) terminal.append(buffer, n);
  writer.join();
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  EXPECT_EQ(WEXITSTATUS(status), kScanSomeUnread);
  EXPECT_EQ(test::ReadFile(dir / "OUT"), "A.EXE: lzexe 0.91\nB.EXE: plain\n");
  EXPECT_NE(terminal.find("\rpakscan: 2 files, "), std::string::npos) << terminal;
  // Each line drawn (and drawn over) is erased before anything else reaches the terminal; a
  // slow machine may draw it again between the notice and the end. The terminal turns each line
  // feed into CR LF.
  const std::regex drawn_and_erased("(\rpakscan: [0-9]+ files, [0-9]+ files/s *)+\r +\r");
  EXPECT_EQ(std::regex_replace(terminal, drawn_and_erased, ""),
            "pakscan: NOSUCH: No such file or directory\r\n"
            "pakscan: 3 records: 1 lzexe, 1 plain, 1 error\r\n");
}

}  // namespace
}  // namespace pakscan
