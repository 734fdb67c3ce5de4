// SPDX-License-Identifier: MIT
#include "lister_fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "lister/pakscan.h"
#include "pc/program.h"

namespace fs = std::filesystem;

namespace pakscan::test {

namespace {
// Sets up files in the scratch directory and runs the lister over them in one of two ways. RunIn
// calls its main routine inside the test process, on a virtual host whose console text and
// counters it copies out. RunProgram starts the built executable as a child, sends its output to
// files, and collects what reaches a pseudo-terminal while waiting for it to end. The text helpers
// at the end build the expected strings that the tests compare with those results.
constexpr auto kProgramTimeout = std::chrono::seconds(20);
}  // namespace

void ListerTest::MakeFile(const fs::path& name, const std::string& bytes) {
  fs::path path = dir / name;
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The mark overwrites as many bytes as it holds: "LZ91" fills offsets 28 to 31, and an empty mark
// leaves zeros there. The last resize cuts off a mark of more than 36 bytes, so the file stays at
// 64.
void ListerTest::MakeExe(const fs::path& name, const std::string& mark28) {
  std::string bytes(64, '\0');
  bytes[0] = 'M';
  bytes[1] = 'Z';
  bytes.replace(28, mark28.size(), mark28);
  bytes.resize(64, '\0');
  MakeFile(name, bytes);
}

void ListerTest::MakeSocket(const std::string& name) {
  int s = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string path = (dir / name).string();
  // The strict comparison leaves room for the closing zero, which copy does not write; it comes
  // from the zeroed structure.
  ASSERT_LT(path.size(), sizeof address.sun_path);
  path.copy(address.sun_path, path.size());
  EXPECT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // Closing the descriptor leaves the directory entry that bind made, and that entry is what the
  // lister will meet.
  close(s);
}

MachineRun ListerTest::RunIn(const std::string& tail, int out_fd,
                             void (*prepare)(pc::Machine&, pc::test::VirtualHost&)) {
  pc::test::VirtualHost host;
  if (out_fd >= 0) host.standard_handles[1] = out_fd;
  pc::Machine machine(host);
  machine.command_tail = tail;
  // Runs last before the start, so it can override the command tail or the handles set above.
  if (prepare) prepare(machine, host);
  MachineRun run;
  run.code = pc::RunOn(machine, &PakscanMain);
  run.console = host.console;
  run.notices = host.notices;
  run.bells = host.bells;
  run.console_clears = host.console_clears;
  run.taken_over = host.taken_over;
  run.ports = machine.ports();
  return run;
}

ProgramRun ListerTest::RunProgram(const std::vector<std::string>& args, const std::string& out_path,
                                  const fs::path& cwd, bool at_terminal) {
  std::string out = out_path.empty() ? (dir / "..stdout").string() : out_path;
  std::string err = (dir / "..stderr").string();
  std::vector<std::string> argv = {PAKSCAN_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  // These pointers refer to the strings in argv, so argv must not change from here until execv.
  for (std::string& a : argv) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  fs::path where = cwd.empty() ? dir : cwd;

  ProgramRun run;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  // With plain fork, master stays -1, which the drain and the close below take to mean that there
  // is no terminal.
  pid_t pid = at_terminal ? forkpty(&master, nullptr, nullptr, &size) : fork();
  if (pid < 0) {
    ADD_FAILURE() << "cannot start pakscan";
    return run;
  }
  if (pid == 0) {
    if (!at_terminal) {
      int in_fd = open("/dev/null", O_RDONLY);
      if (in_fd < 0 || setsid() < 0) _exit(127);
      dup2(in_fd, 0);
    }
    int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The output files are opened before the change of directory, so a relative out_path counts
    // from the test's directory and not from cwd.
    if (out_fd < 0 || err_fd < 0 || chdir(where.c_str()) != 0) _exit(127);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    execv(pointers[0], pointers.data());
    // Reached only when execv fails. _exit leaves the test process's buffered output, copied by
    // the fork, unwritten.
    _exit(127);
  }
  // Reads the terminal until the program has ended, so that it never waits on a full terminal.
  auto drain = [&](int wait_ms) {
    if (master < 0) {
      poll(nullptr, 0, wait_ms);
      return false;
    }
    pollfd pfd{master, POLLIN, 0};
    if (poll(&pfd, 1, wait_ms) <= 0) return false;
    char buffer[4096];
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) return false;
    run.terminal.append(buffer, static_cast<size_t>(n));
    return true;
  };
  auto deadline = std::chrono::steady_clock::now() + kProgramTimeout;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) != pid) {
    drain(20);
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "pakscan did not end within the time";
      // Overrides whatever status the killed child left, so that the code stays -1.
      status = -1;
      break;
    }
  }
  // Output written just before the end can still be waiting in the terminal after the child is
  // reaped.
  while (drain(0)) {
  }
  if (master >= 0) close(master);
  if (status >= 0 && WIFEXITED(status)) run.code = WEXITSTATUS(status);
  // A device such as /dev/full must not be read back: it supplies zeros without end.
  if (out_path.empty() || fs::is_regular_file(out)) run.out = ReadFile(out);
  run.err = ReadFile(err);
  fs::remove(dir / "..stdout");
  fs::remove(dir / "..stderr");
  return run;
}

const char kUsageText[] =
    "\a\r\n"
    "Simple utility to show which .EXE files have been compressed by the LZEXE.EXE\r\n"
    "program (versions 0.90 and 0.91).  The output is redirectable.\r\n"
    "Version 1.0 (c) the PAKSCAN authors  Usage is:\r\n"
    "\r\n"
    "   PAKSCAN [filespec]  {/option}\r\n"
    "\r\n"
    "where [filespec] can take wildcards, and the options are:\r\n"
    "\r\n"
    "  A  -- show All specified files [default]\r\n"
    "  C  -- show only Compressed files\r\n"
    "  U  -- show only Uncompressed files\r\n"
    "\r\n";

std::string Box(const std::string& text) {
  std::string line(text.size() + 2, '\xC4');
  return "\xDA" + line + "\xBF\r\n\xB3 " + text + " \xB3\r\n\xC0" + line + "\xD9\r\n";
}

// Works byte by byte: "/tmp/x" gives "C:\TMP\X\", and "/" gives "C:\" without a second backslash.
std::string DosDir(const fs::path& host_dir) {
  std::string dos = "C:";
  for (char c : host_dir.string()) {
    dos += c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (dos.back() != '\\') dos += '\\';
  return dos;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace pakscan::test
