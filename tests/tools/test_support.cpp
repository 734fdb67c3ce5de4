// SPDX-License-Identifier: MIT
// Helpers for the tool tests.
#include "test_support.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/scratch_dir.h"

namespace tools::test {

// A file that cannot be opened gives an empty vector, not an error.
Bytes ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::filesystem::path& path, const Bytes& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

std::string ReadText(const std::filesystem::path& path) {
  const Bytes data = ReadBytes(path);
  return std::string(data.begin(), data.end());
}

// Sorted, because the order of a directory listing is unspecified. Subdirectories are listed by
// name but not entered.
std::vector<std::string> ListDir(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Read once, on the first call; the reference stays valid for the rest of the run. The next two
// work the same way.
const Bytes& PlainProgram() {
  static const Bytes plain = ReadBytes(TESTDATA_DIR "/BIG.EXE");
  return plain;
}

const Bytes& PackedProgram() {
  static const Bytes packed = ReadBytes(TESTDATA_DIR "/packed16/RELOCS.EXE");
  return packed;
}

const Bytes& ComProgram() {
  static const Bytes com = ReadBytes(TESTDATA_DIR "/HELLO.COM");
  return com;
}

// Made on first use by running LZEXE on a copy of the plain program. The tool replaces BIG.EXE in
// place, so the result is read back under the same name, before the scratch directory goes. A
// failed run is reported in whichever test called first.
const Bytes& CompressedProgram() {
  static const Bytes compressed = [] {
    testsupport::ScratchDir dir;
    WriteBytes(dir.path() / "BIG.EXE", PlainProgram());
    EXPECT_EQ(RunTool(LZEXE_BIN, {"BIG"}, dir.path()).exit_code, 0);
    return ReadBytes(dir.path() / "BIG.EXE");
  }();
  return compressed;
}

// GoogleTest finds this by its name and uses it in failure messages. Attribute values are shown by
// length only, as they may be binary.
void PrintTo(const Metadata& m, std::ostream* out) {
  *out << "owner " << m.owner << ", group " << m.group << ", mode 0" << std::oct << m.mode
       << std::dec << ", modified " << m.modified_seconds << "." << m.modified_nanoseconds
       << ", attributes {";
  for (const auto& [name, value] : m.attributes) *out << " " << name << "=" << value.size() << "B";
  *out << " }";
}

// Describes a symbolic link itself, not its target. A path that cannot be examined gives a default
// Metadata.
Metadata MetadataOf(const std::filesystem::path& path) {
  Metadata m;
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return m;
  m.owner = st.st_uid;
  m.group = st.st_gid;
  // Keeps the permission, setuid, setgid and sticky bits and drops the file type: 0100644 becomes
  // 0644.
  m.mode = st.st_mode & 07777;
  m.modified_seconds = st.st_mtim.tv_sec;
  m.modified_nanoseconds = st.st_mtim.tv_nsec;
  std::string names(4096, '\0');
  const ssize_t n = llistxattr(path.c_str(), names.data(), names.size());
  // The list is a run of names that each end in a zero byte: "user.a" at 0 puts the next name at
  // 7. The test of n comes first because -1, cast to size_t, would be a huge length.
  for (size_t at = 0; n > 0 && at < static_cast<size_t>(n);) {
    const std::string name(names.c_str() + at);
    at += name.size() + 1;
    // 64 KiB is the largest attribute value Linux allows.
    std::string value(65536, '\0');
    const ssize_t got = lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
    if (got >= 0) m.attributes[name] = value.substr(0, static_cast<size_t>(got));
  }
  return m;
}

// Returns false as soon as an attribute cannot be set, before owner, mode and time are touched;
// failures after that are test failures.
bool SetMetadata(const std::filesystem::path& path, const Metadata& m) {
  for (const auto& [name, value] : m.attributes) {
    if (lsetxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) != 0) return false;
  }
  EXPECT_EQ(lchown(path.c_str(), m.owner, m.group), 0) << path;
  // After the change of owner, which can clear the setuid and setgid bits.
  EXPECT_EQ(chmod(path.c_str(), m.mode), 0) << path;
  // The first entry, the access time, is left alone; only the modification time is set.
  const timespec times[2] = {{.tv_sec = 0, .tv_nsec = UTIME_OMIT},
                             {.tv_sec = m.modified_seconds, .tv_nsec = m.modified_nanoseconds}};
  EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
  return true;
}

namespace {

// Little-endian; at() throws when the word runs past the end of the data.
uint16_t Word(const Bytes& data, size_t at) {
  return static_cast<uint16_t>(data.at(at) | (data.at(at + 1) << 8));
}

// Everything that can be read from `fd` until its end.
std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  // A pipe gives 0 only when all its write ends are closed, so the caller must close its own first
  // or this never returns. An interrupted read is repeated; any other error ends the text there.
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

}  // namespace

// Reads an MZ file as the DOS loader sees it, in a form two files can be compared in. The header's
// sizes must fit the file, since the image is copied by iterators without a check.
LoadedExe LoadExe(const Bytes& file) {
  LoadedExe exe;
  const uint32_t pages = Word(file, 4);
  const uint32_t last = Word(file, 2);
  // The last page counts as full when its byte count is 0. With 3 pages and 100 bytes in the last,
  // the end is 1536 - 412 = 1124; data behind that is left out.
  const uint32_t end = pages * 512 - (last != 0 ? 512 - last : 0);
  const uint32_t start = Word(file, 8) * 16u;
  exe.image.assign(file.begin() + start, file.begin() + end);
  // Padded with zeros to whole paragraphs, 1000 bytes to 1008, so that a difference in padding
  // alone does not count.
  exe.image.resize((exe.image.size() + 15) / 16 * 16, 0);
  const uint32_t count = Word(file, 6);
  const uint32_t table = Word(file, 0x18);
  for (uint32_t i = 0; i < count; ++i) {
    // An entry holds the offset first, then the segment. Linear addresses make different segment
    // and offset pairs for the same place equal, and the sort below removes the table's order.
    exe.fixups.push_back(Word(file, table + 4 * i + 2) * 16u + Word(file, table + 4 * i));
  }
  std::sort(exe.fixups.begin(), exe.fixups.end());
  exe.min_alloc = Word(file, 0x0A);
  exe.max_alloc = Word(file, 0x0C);
  exe.ss = Word(file, 0x0E);
  exe.sp = Word(file, 0x10);
  exe.ip = Word(file, 0x14);
  exe.cs = Word(file, 0x16);
  return exe;
}

namespace {

// Sets the soft and the hard limit of the calling process, so it belongs in the forked child only.
void Limit(int resource, uint64_t bytes) {
  const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
  setrlimit(resource, &limit);
}

// In the forked child, before the tool is started: false when the set-up failed.
bool SetUpChild(const ChildSetup& setup, int output_fd) {
  Limit(RLIMIT_CORE, 0);
  // For both limits 0 means none is set here and the inherited one stays.
  if (setup.address_space != 0) Limit(RLIMIT_AS, setup.address_space);
  if (setup.file_size != 0) Limit(RLIMIT_FSIZE, setup.file_size);
  if (setup.output_closed) {
    close(STDOUT_FILENO);
  } else if (!setup.output.empty()) {
    // There is no O_CREAT, so the path must exist. The copy made by dup2 does not inherit
    // O_CLOEXEC, so the tool keeps standard output and not this descriptor.
    const int fd = open(setup.output.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) return false;
  } else if (dup2(output_fd, STDOUT_FILENO) < 0) {
    return false;
  }
  if (setup.user) {
    // The user comes last: once it is given up, the process may no longer change its groups. The
    // output was opened before, with the original rights.
    if (setgroups(0, nullptr) != 0 || setgid(setup.group) != 0 || setuid(*setup.user) != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool UnderAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#else
  return false;
#endif
}

// Runs the tool in cwd and collects its standard output; standard input and error are those of the
// test.
ToolRun RunTool(const std::string& binary, const std::vector<std::string>& args,
                const std::filesystem::path& cwd, const ChildSetup& setup) {
  ToolRun run;
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return run;
  std::vector<std::string> argv_text = {binary};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers refer into argv_text, which must not change or go away before execv.
  for (std::string& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // 126 means the set-up failed, 127 that the program could not be started. _exit leaves the
    // copied output buffers of the test process unflushed.
    if (!SetUpChild(setup, pipe_fds[1])) _exit(126);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  // Otherwise ReadAll would wait for this process's own write end.
  close(pipe_fds[1]);
  // Reading comes before waiting, so a tool that fills the pipe cannot block for good.
  run.output = ReadAll(pipe_fds[0]);
  close(pipe_fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Exactly one of the two tells how the tool ended: a killed tool has exit code -1 and its signal
  // number.
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return run;
}

namespace {

// The fixed descriptors on which the tool under the shim finds its two pipes.
constexpr int kReadyFd = 3;
constexpr int kGoFd = 4;
constexpr std::string_view kTempPrefix = ".dostool.";

// Makes logged paths comparable between runs: the working directory becomes ".", a temporary file
// "TEMP", anything else its bare name. The error code keeps a path that no longer exists from
// throwing.
std::string StepName(const std::string& path, const std::filesystem::path& cwd) {
  std::error_code ec;
  if (std::filesystem::equivalent(path, cwd, ec)) return ".";
  const std::string name = std::filesystem::path(path).filename().string();
  return name.starts_with(kTempPrefix) ? "TEMP" : name;
}

// A line "op /d/.dostool.7 /d/BIG.EXE" becomes "op TEMP BIG.EXE". Words are split at white space,
// so the paths must contain none.
std::vector<std::string> ReadSteps(const std::filesystem::path& log,
                                   const std::filesystem::path& cwd) {
  std::vector<std::string> steps;
  for (const std::string& line : Lines(ReadText(log))) {
    std::istringstream words(line);
    std::string step;
    words >> step;
    for (std::string path; words >> path;) {
      step += ' ';
      step += StepName(path, cwd);
    }
    steps.push_back(step);
  }
  return steps;
}

std::vector<std::string> FaultEnvironment(const Faults& faults, const std::string& log) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    // Left out here and added again below with its old value first, so that the appended setting
    // wins.
    if (!std::string_view(*e).starts_with("ASAN_OPTIONS=")) env.emplace_back(*e);
  }
  const char* asan = getenv("ASAN_OPTIONS");
  // The shim comes before the sanitizer's runtime in the list of libraries.
  env.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                "verify_asan_link_order=0");
  env.push_back("LD_PRELOAD=" FAULT_SHIM);
  env.push_back("FAULT_LOG=" + log);
  env.push_back("FAULT_READY_FD=" + std::to_string(kReadyFd));
  env.push_back("FAULT_GO_FD=" + std::to_string(kGoFd));
  if (!faults.fail_rename_to.empty())
    env.push_back("FAULT_FAIL_RENAME_TO=" + faults.fail_rename_to);
  if (!faults.fail_unlink.empty()) env.push_back("FAULT_FAIL_UNLINK=" + faults.fail_unlink);
  if (faults.no_links) env.push_back("FAULT_NO_LINKS=1");
  if (!faults.stop_at.empty()) env.push_back("FAULT_STOP_AT=" + faults.stop_at);
  if (faults.stop_skip != 0) env.push_back("FAULT_STOP_SKIP=" + std::to_string(faults.stop_skip));
  if (!faults.fail_attribute.empty()) {
    env.push_back("FAULT_FAIL_ATTRIBUTE=" + faults.fail_attribute);
  }
  return env;
}

// Valid only while the strings stay in place unchanged; the closing null is what execve expects.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

FaultRun RunToolWithFaults(const std::string& binary, const std::vector<std::string>& args,
                           const std::filesystem::path& cwd, const Faults& faults) {
  FaultRun result;
  // A writable array, since mkstemp puts the unique name in place of the X's.
  char log_template[] = "/tmp/fault-log-XXXXXX";
  const int log_fd = mkstemp(log_template);
  if (log_fd < 0) return result;
  close(log_fd);
  const std::string log = log_template;

  std::vector<std::string> argv_text = {binary};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<std::string> env_text = FaultEnvironment(faults, log);
  std::vector<char*> argv = Pointers(argv_text);
  std::vector<char*> env = Pointers(env_text);

  int out[2], ready[2], go[2];
  // Close-on-exec lets the original ends vanish when the tool starts; only the copies made by dup2
  // below stay open in it.
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(ready, O_CLOEXEC) != 0 || pipe2(go, O_CLOEXEC) != 0) {
    return result;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    const int empty = open("/dev/null", O_RDONLY);
    // Standard output is copied before descriptors 3 and 4 are filled: when only 0 to 2 were open,
    // the pipe `out` has exactly those numbers and is overwritten. The empty input gives any
    // prompt an immediate end of file.
    if (empty < 0 || dup2(empty, STDIN_FILENO) < 0 || dup2(out[1], STDOUT_FILENO) < 0 ||
        dup2(ready[1], kReadyFd) < 0 || dup2(go[0], kGoFd) < 0 || chdir(cwd.c_str()) != 0) {
      _exit(126);
    }
    Limit(RLIMIT_CORE, 0);
    // An ignored signal stays ignored across exec, as does the signal mask, so both are reset to
    // keep the result independent of who started the tests. The one signal to be ignored is set
    // after this loop.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ}) {
      std::signal(signal, SIG_DFL);
    }
    if (faults.ignored_signal != 0) std::signal(faults.ignored_signal, SIG_IGN);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(binary.c_str(), argv.data(), env.data());
    _exit(127);
  }
  close(out[1]);
  close(ready[1]);
  close(go[0]);
  char byte;
  // Waits for the tool to report its stop. When it ends without getting there, the read returns 0
  // and no signal is sent.
  if (!faults.stop_at.empty() && read(ready[0], &byte, 1) == 1 && faults.signal != 0) {
    kill(pid, faults.signal);
  }
  // Closed only after the signal is sent; a reader of the go pipe then sees its end.
  close(go[1]);
  close(ready[0]);
  result.run.output = ReadAll(out[0]);
  close(out[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  // After the wait, when the log is complete.
  result.steps = ReadSteps(log, cwd);
  std::filesystem::remove(log);
  return result;
}

// Splits at spaces only and drops empty pieces, so "a  b" gives two tokens and a tab stays inside
// its token.
std::vector<std::string> Tokens(const std::string& row) {
  std::vector<std::string> tokens;
  std::istringstream in(row);
  for (std::string token; std::getline(in, token, ' ');) {
    if (!token.empty()) tokens.push_back(token);
  }
  return tokens;
}

// Counts every byte that is not a UTF-8 continuation byte: "é", C3 A9, is one column.
size_t Columns(const std::string& row) {
  return static_cast<size_t>(std::count_if(row.begin(), row.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// A final newline adds no empty line: "a\nb\n" gives two lines, an empty text none.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void ExpectScreenFriendly(const std::string& output) {
  constexpr size_t kMaxRows = 12;
  constexpr size_t kScreenColumns = 80;
  const std::vector<std::string> rows = Lines(output);
  EXPECT_LE(rows.size(), kMaxRows) << output;
  for (const std::string& row : rows) EXPECT_LE(Columns(row), kScreenColumns) << row;
}

// The first matching row, or null. The pointer refers into `rows`, so the vector must outlive it.
const std::string* RowWith(const std::vector<std::string>& rows, const std::string& phrase) {
  for (const std::string& row : rows) {
    if (row.find(phrase) != std::string::npos) return &row;
  }
  return nullptr;
}

}  // namespace tools::test
