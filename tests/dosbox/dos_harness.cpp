// SPDX-License-Identifier: MIT
// Runs DOS programs inside a headless DOSBox (through dosrun.sh) and hands back what they printed.
#include "tests/dosbox/dos_harness.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace e2e {
namespace {

// dosrun.sh's exit status when dosbox is missing.
constexpr int kNoDosbox = 77;

// A file that is missing or cannot be opened reads as an empty string, not as an error. RunDos
// relies on this for both the error text and the exit code.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs argv with standard error sent to `err_file`; gives the exit status, or -1.
int Spawn(const std::vector<std::string>& argv, const std::filesystem::path& err_file) {
  // The array borrows the strings of argv, which outlive the call, and ends in the null pointer
  // execv needs. It is built before the fork, so the child has only its streams to set up.
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  // The child must leave through execv or _exit. A plain return would let a second copy of the
  // test program go on running, and exit would flush buffers copied from the parent.
  if (pid == 0) {
    if (std::freopen(err_file.c_str(), "w", stderr) == nullptr) _exit(127);
    if (std::freopen("/dev/null", "r", stdin) == nullptr) _exit(127);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  // A signal can interrupt the wait while the child is still running, so EINTR means wait again.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A child ended by a signal has no exit status and gives -1, which RunDos treats as a failure
  // like any other nonzero status.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

bool DosboxAvailable() {
  const char* override_bin = std::getenv("DOSBOX");
  const std::string bin = override_bin != nullptr ? override_bin : "dosbox";
  // A name with a slash is tested as a path by itself, and only a bare name is looked up in the
  // PATH directories.
  if (bin.find('/') != std::string::npos) return access(bin.c_str(), X_OK) == 0;
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (!dir.empty() && access((dir + "/" + bin).c_str(), X_OK) == 0) return true;
  }
  return false;
}

DosRun RunDos(const std::filesystem::path& dir, const std::string& command_line,
              int timeout_seconds) {
  DosRun run;
  const testsupport::ScratchDir scratch;
  const std::filesystem::path out = scratch.path() / "out.txt";
  const std::filesystem::path rc = scratch.path() / "rc.txt";
  const std::filesystem::path err = scratch.path() / "err.txt";
  const int status = Spawn({"/bin/bash", DOSRUN_SCRIPT, "-t", std::to_string(timeout_seconds), "-o",
                            out.string(), "-r", rc.string(), dir.string(), command_line},
                           err);
  if (status != 0) {
    run.error = status == kNoDosbox ? "dosbox is not installed" : ReadAll(err);
    // When the script fails without a message, the status stands in for it, so a failed run still
    // has some text in error.
    if (run.error.empty()) run.error = "dosrun.sh failed with status " + std::to_string(status);
    return run;
  }
  run.output = ReadAll(out);
  // An empty or absent rc file leaves exit_code at its initial -1, because the extraction finds
  // nothing to read. That is how a run without a recorded exit code ends with ran false.
  std::istringstream(ReadAll(rc)) >> run.exit_code;
  run.ran = run.exit_code >= 0;
  if (!run.ran) run.error = "no exit code recorded";
  return run;
}

}  // namespace e2e
