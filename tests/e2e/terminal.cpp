// SPDX-License-Identifier: MIT
#include "terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "pc/host/cp437.h"

namespace e2e {

namespace {

// ANSI colour index to DOS colour index (ANSI: black red green yellow blue magenta cyan white).
constexpr int kAnsiToDos[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A terminal's colour as a DOS colour number; the default colours are light grey on black.
int DosColour(int palette, bool foreground) {
  // The emulator gives a default colour as -1, not as an index, so which of the two defaults is
  // meant depends on `foreground`.
  if (palette == -1) return foreground ? 7 : 0;
  // The number goes back unchanged and so stays outside 0-15. HasAttribute compares with values of
  // at most 15, so a cell in palette colour 196 fails there and is not rounded to a nearby red.
  if (palette < 0 || palette >= 16) return palette;  // none of the sixteen: no DOS colour
  // The low three bits are the hue, which the table reorders; 8 is brightness and means the same
  // in both orders. ANSI 12, bright blue: 12 & 7 = 4, the table gives 1, plus 8 makes DOS colour
  // 9.
  return kAnsiToDos[palette & 7] + (palette >= 8 ? 8 : 0);
}

// In a forked child: goes to `dir`, sets or (for an empty value) removes the variables, and
// runs argv[0].
[[noreturn]] void ExecIn(const std::string& dir, const std::vector<std::string>& argv,
                         const std::map<std::string, std::string>& env) {
  // The directory changes first, so a relative argv[0] is looked up from `dir`. Failures leave
  // through _exit, which skips the atexit handlers copied from the parent; a plain exit would run
  // InstalledBin's handler in the child while the parent still uses that directory.
  if (::chdir(dir.c_str()) != 0) ::_exit(126);
  for (const auto& [k, v] : env) {
    // An empty value means removal, so a variable cannot be passed as set but empty.
    // UserEnvironment relies on this for COMSPEC and NO_COLOR.
    if (v.empty()) {
      ::unsetenv(k.c_str());
    } else {
      ::setenv(k.c_str(), v.c_str(), 1);
    }
  }
  // The pointers refer to the strings in `argv`, which stay alive until execv replaces the process
  // image. The cast is needed only because execv takes non-const pointers.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  // execv finds the end of the arguments by this null pointer.
  args.push_back(nullptr);
  ::execv(args[0], args.data());
  ::_exit(127);
}

}  // namespace

Terminal::Terminal(int rows, int columns) : rows_(rows), columns_(columns), screen_(rows, columns) {
  // Answers to the program's terminal queries go back as if the terminal had typed them.
  screen_.OnAnswer([this](std::string_view answer) {
    // Before Start there is no pseudo-terminal and an answer is dropped. The callback holds
    // `this`, which must not move; the deleted copy operations in the class rule out moving as
    // well.
    if (master_ >= 0) (void)!::write(master_, answer.data(), answer.size());
  });
}

Terminal::~Terminal() {
  // WaitExit sets pid_ to -1 once the program has been reaped, so a pid that the system has since
  // reused is not hit. The test is also vital for -1 itself: kill(-1, SIGKILL) would signal every
  // process the user may signal.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) ::close(master_);
}

// The child gets the slave side as its controlling terminal and standard streams through
// login_tty; the parent keeps only the master, made non-blocking for Pump's sake. The parent
// closes its copy of the slave so that the master can report the hang-up when the program is gone.
void Terminal::Start(const std::vector<std::string>& argv, const std::string& dir,
                     const std::map<std::string, std::string>& env) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows_);
  ws.ws_col = static_cast<unsigned short>(columns_);
  int slave = -1;
  // The size is handed over as the pair is created, so the program finds it right at its first
  // query.
  if (::openpty(&master_, &slave, nullptr, nullptr, &ws) != 0) throw std::runtime_error("openpty");
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(master_);
    ::login_tty(slave);
    ::setenv("TERM", "xterm-256color", 1);
    // `env` is applied after TERM is set, so a test can replace TERM or, with an empty value,
    // remove it.
    ExecIn(dir, argv, env);
  }
  ::close(slave);
  ::fcntl(master_, F_SETFL, O_NONBLOCK);
}

void Terminal::Type(const std::string& bytes) {
  // Takes in output that is already waiting, without blocking, so that the emulator has caught up
  // before the keys go out.
  Pump(0);
  (void)!::write(master_, bytes.data(), bytes.size());
}

void Terminal::Resize(int rows, int columns) {
  Pump(20);
  // WaitFor and Screen read down to rows_, so it has to change together with the emulator's size.
  rows_ = rows;
  columns_ = columns;
  screen_.Resize(rows, columns);
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(columns);
  // This comes last because the kernel signals the program at once, and its redraw must meet an
  // emulator that already has the new size. On Linux, setting the size it already has sends no
  // signal.
  if (::ioctl(master_, TIOCSWINSZ, &ws) != 0) throw std::runtime_error("TIOCSWINSZ");
}

// Waits up to wait_ms for the first output, then takes all that is there without waiting again.
// Nothing reads in the background: Row, Cell and the cursor methods show only what a Pump has fed
// to the emulator, so a test has to go through one of the waiting methods before it looks.
void Terminal::Pump(int wait_ms) {
  pollfd pfd{master_, POLLIN, 0};
  if (::poll(&pfd, 1, wait_ms) <= 0) return;
  char buf[8192];
  for (;;) {
    // The master is non-blocking, so read returns -1 once it is drained and the loop ends; on a
    // blocking descriptor it would hang here. After the program's end Linux reports an error,
    // which ends the loop too.
    ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) break;
    output_.append(buf, static_cast<size_t>(n));
    screen_.Feed(std::string_view(buf, static_cast<size_t>(n)));
  }
}

bool Terminal::WaitFor(const std::string& text, std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Rows are searched as one string with a newline after each, so `text` may span rows if it
    // contains the newline: "ab\ncd" matches a row ending in "ab" above one starting with "cd".
    // Trailing blanks are trimmed, so text that ends in blanks is not found at the end of a row.
    if (Rows(1, rows_).find(text) != std::string::npos) return true;
    // The clock is checked after the search, so output from the last Pump still counts. A zero
    // time-out looks once at the present screen without reading.
    if (std::chrono::steady_clock::now() >= end) return false;
    Pump(20);
  }
}

bool Terminal::WaitForCursor(int r, int c, std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Requiring a visible cursor keeps a hidden one that merely passes this position during
    // painting from ending the wait.
    if (CursorVisible() && CursorRow() == r && CursorColumn() == c) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    Pump(20);
  }
}

int Terminal::WaitExit(std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  for (;;) {
    // Reading has to go on while waiting: a program blocked on a full pseudo-terminal would never
    // reach its exit.
    Pump(20);
    pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) break;
    if (std::chrono::steady_clock::now() >= end) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      // The pid has been reaped and may be reused, so the destructor must not signal it.
      pid_ = -1;
      return -1;
    }
  }
  pid_ = -1;
  // What the program wrote just before its end is still in the pseudo-terminal.
  for (int i = 0; i < 5; ++i) Pump(10);
  // A signal is reported as shells do it: an exit with 3 gives 3, death by SIGKILL (9) gives 137.
  // Neither can be mistaken for the -1 of a time-out.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

SeenCell Terminal::Cell(int r, int c) const {
  const testsupport::VtermScreen::Look look = screen_.At(r - 1, c - 1);
  SeenCell seen;
  pc::AppendUtf8(seen.text, look.glyph);
  // The colours are taken as the emulator reports them; a reversed cell gets its flag set, but
  // nothing here swaps its foreground and background.
  seen.foreground = DosColour(look.fg, true);
  seen.background = DosColour(look.bg, false);
  seen.blink = look.blink;
  seen.bold = look.bold;
  seen.reverse = look.reverse;
  seen.underline = look.underline;
  return seen;
}

std::string Terminal::Row(int r) const {
  return screen_.Row(r - 1);
}

std::string Terminal::Rows(int from, int to) const {
  std::string out;
  // Both ends are included and the last row gets its newline too; `from` greater than `to` gives
  // an empty string.
  for (int r = from; r <= to; ++r) out += Row(r) + "\n";
  return out;
}

std::string Terminal::Screen() const {
  std::string out;
  for (int r = 1; r <= rows_; ++r) {
    char number[16];
    std::snprintf(number, sizeof number, "%2d|", r);
    out += number + Row(r) + "\n";
  }
  return out;
}

::testing::AssertionResult ShowsRows(const Terminal& terminal, int first,
                                     const std::string& picture) {
  // Only one leading line end goes: "\n\nab" becomes "\nab", which reads as a blank row followed
  // by "ab".
  std::string wanted = picture.starts_with("\n") ? picture.substr(1) : picture;
  // With a line end guaranteed at the end, the find below cannot miss. An empty picture stays
  // empty, yields no lines and therefore succeeds.
  if (!wanted.empty() && wanted.back() != '\n') wanted += '\n';
  std::vector<std::string> lines;
  for (size_t pos = 0; pos < wanted.size();) {
    size_t end = wanted.find('\n', pos);
    std::string line = wanted.substr(pos, end - pos);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // The line has lost its trailing blanks, as Terminal::Row's result has, so the two can be
    // compared exactly.
    lines.push_back(line);
    pos = end + 1;
  }
  std::string differences;
  for (size_t i = 0; i < lines.size(); ++i) {
    int row = first + static_cast<int>(i);
    std::string seen = terminal.Row(row);
    if (seen != lines[i]) {
      differences += "row " + std::to_string(row) + ": wanted \"" + lines[i] + "\"\n" +
                     std::string(5 + std::to_string(row).size(), ' ') + "  seen \"" + seen + "\"\n";
    }
  }
  if (differences.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "rows differ from the picture:\n"
                                       << differences << "the screen:\n"
                                       << terminal.Screen();
}

::testing::AssertionResult HasAttribute(const Terminal& terminal, int row, int column,
                                        int attribute) {
  SeenCell cell = terminal.Cell(row, column);
  // Bit 7 is blinking, not a bright background, so the background is 0-7. Attribute 0x9E is
  // foreground 14, background 1, blinking. A cell whose background is 8 or more matches no
  // attribute.
  int foreground = attribute & 0x0F, background = (attribute >> 4) & 0x07;
  bool blink = (attribute & 0x80) != 0;
  // On a blank only the background shows; the foreground and blinking are the terminal's
  // business there.
  bool blank = cell.text.empty() || cell.text == " ";
  if (cell.background == background &&
      (blank || (cell.foreground == foreground && cell.blink == blink))) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "cell at row " << row << ", column " << column << " (\"" << cell.text
         << "\") shows foreground " << cell.foreground << ", background " << cell.background
         << (cell.blink ? ", blinking" : "") << "; attribute " << attribute << " is foreground "
         << foreground << ", background " << background << (blink ? ", blinking" : "")
         << "\nthe screen:\n"
         << terminal.Screen();
}

int Terminal::CursorRow() const {
  return screen_.cursor_row() + 1;
}

int Terminal::CursorColumn() const {
  return screen_.cursor_col() + 1;
}

// Where ctest's fixture installed the build, when the test runs under ctest.
constexpr char kInstalledBinVariable[] = "PACKDESK_E2E_BIN";

std::string InstalledBin() {
  static std::once_flag once;
  static std::unique_ptr<testsupport::ScratchDir> prefix;
  static std::string bin;
  // If the install throws, call_once leaves the flag unset, and the next call tries again with a
  // new scratch directory.
  std::call_once(once, [] {
    if (const char* installed = std::getenv(kInstalledBinVariable)) {
      // The variable has to name the bin directory itself; it is used as it stands, whereas the
      // local install adds "bin" to its prefix.
      bin = installed;
      return;
    }
    prefix = std::make_unique<testsupport::ScratchDir>();
    std::atexit([] { prefix.reset(); });
    std::string cmd = "cmake --install '" PACKDESK_BUILD_DIR "' --prefix '" +
                      prefix->path().string() + "' >/dev/null";
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("install failed: " + cmd);
    bin = prefix->File("bin");
  });
  return bin;
}

std::map<std::string, std::string> UserEnvironment(const std::string& bin) {
  // PATH is replaced rather than extended. Variables not named here, such as HOME, come through
  // from the test process.
  return {{"PATH", bin + ":/usr/bin:/bin"}, {"COMSPEC", ""}, {"NO_COLOR", ""}};
}

HeadlessRun RunHeadless(const std::vector<std::string>& argv, const std::string& dir,
                        const std::map<std::string, std::string>& env, const std::string& input,
                        std::chrono::milliseconds timeout, std::chrono::milliseconds input_delay) {
  namespace fs = std::filesystem;
  // Output goes to files instead of pipes, so the program cannot block on a full pipe and the loop
  // below need not read while it waits. The directory lives until the function returns, after both
  // files have been read.
  const testsupport::ScratchDir io_dir;
  const fs::path& io = io_dir.path();
  // keys[0] becomes the child's standard input and keys[1] stays with the parent. The child must
  // close its copy of keys[1]: while it holds a write end itself, it would never see the end of
  // its input.
  int keys[2];
  if (::pipe(keys) != 0) throw std::runtime_error("pipe");
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();  // no controlling terminal: /dev/tty cannot be opened
    int out = ::open((io / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open((io / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0) ::_exit(126);
    ::close(keys[1]);
    ::dup2(keys[0], 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ExecIn(dir, argv, env);
  }
  ::close(keys[0]);
  // Both input_delay and timeout count from here, so the delay is part of the time allowed.
  auto start = std::chrono::steady_clock::now();
  bool keys_sent = false;
  HeadlessRun run;
  int status = 0;
  for (;;) {
    if (!keys_sent && std::chrono::steady_clock::now() >= start + input_delay) {
      // The input is small enough for the pipe's buffer; closing it ends the program's input.
      // A program that has already ended without reading it leaves a pipe without a reader:
      // the write then fails instead of ending the test with SIGPIPE.
      struct sigaction ignore = {};
      struct sigaction previous = {};
      ignore.sa_handler = SIG_IGN;
      ::sigaction(SIGPIPE, &ignore, &previous);
      (void)!::write(keys[1], input.data(), input.size());
      ::sigaction(SIGPIPE, &previous, nullptr);
      ::close(keys[1]);
      keys_sent = true;
    }
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    // run.status keeps its initial -1 here, which is how the caller recognises a time-out.
    if (std::chrono::steady_clock::now() >= start + timeout) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      break;
    }
    ::poll(nullptr, 0, 10);
  }
  // The program ended or timed out before input_delay had passed, so the input was never sent.
  if (!keys_sent) ::close(keys[1]);
  auto slurp = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    // For an empty file this sets the stream's failbit, but str() still returns an empty string.
    ss << in.rdbuf();
    return ss.str();
  };
  run.out = slurp(io / "out");
  run.err = slurp(io / "err");
  return run;
}

std::time_t ModificationTime(const std::string& path) {
  struct stat st {};
  // A file that cannot be examined gives -1, so a missing file is not reported by an exception
  // here, unlike in the setters.
  if (::stat(path.c_str(), &st) != 0) return -1;
  return st.st_mtime;
}

void SetModificationTime(const std::string& path, std::time_t when) {
  // The first entry is the access time, the second the modification time. Both get zero
  // nanoseconds, so ModificationTime reads back exactly `when`.
  timespec times[2] = {{when, 0}, {when, 0}};
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) {
    throw std::runtime_error("utimensat " + path);
  }
}

std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  // std::tm counts years from 1900 and months from 0: March 1996 is stored as 96 and 2.
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // A negative value lets mktime work out whether daylight saving time applies on that date; 0
  // would put summer times an hour off in zones that have it.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

std::optional<std::string> DosAttributeRecord(const std::string& path) {
  char text[256];
  ssize_t n = ::getxattr(path.c_str(), "user.DOSATTRIB", text, sizeof text);
  // Any failure reads as no record: a missing attribute, a missing file, or a value longer than
  // the buffer.
  if (n < 0) return std::nullopt;
  // The attribute carries no terminating null, so the length has to come from `n`.
  return std::string(text, static_cast<size_t>(n));
}

void SetDosAttributeRecord(const std::string& path, const std::string& record) {
  // Flag 0 creates the attribute or replaces an existing one.
  if (::setxattr(path.c_str(), "user.DOSATTRIB", record.data(), record.size(), 0) != 0) {
    throw std::runtime_error("setxattr " + path);
  }
}

bool Writable(const std::string& path) {
  struct stat st {};
  // This looks at the mode bit and not at what the process may do, so the answer is the same for
  // root. A missing file counts as not writable.
  return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) != 0;
}

void SetWritable(const std::string& path, bool writable) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) throw std::runtime_error("stat " + path);
  mode_t mode = st.st_mode & 07777;
  // Clearing takes the write bit from owner, group and others, but setting gives it back to the
  // owner only: 0664 becomes 0444 and then 0644.
  mode = writable ? (mode | S_IWUSR) : (mode & ~mode_t{0222});
  if (::chmod(path.c_str(), mode) != 0) throw std::runtime_error("chmod " + path);
}

}  // namespace e2e
