#include "terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace e2e {

namespace {

// ANSI colour index to DOS colour index (ANSI: black red green yellow blue magenta cyan white).
constexpr int kAnsiToDos[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int DosColour(VTermScreen* screen, VTermColor color, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&color) : VTERM_COLOR_IS_DEFAULT_BG(&color)) {
    return foreground ? 7 : 0;
  }
  if (VTERM_COLOR_IS_INDEXED(&color) && color.indexed.idx < 16) {
    int idx = color.indexed.idx;
    return kAnsiToDos[idx & 7] + (idx >= 8 ? 8 : 0);
  }
  vterm_screen_convert_color_to_rgb(screen, &color);
  // The nearest of the sixteen colours of the PC's palette.
  static constexpr int kPalette[16][3] = {
      {0, 0, 0},       {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
      {170, 0, 0},     {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
      {85, 85, 85},    {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
      {255, 85, 85},   {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
  int best = 0, best_distance = 1 << 30;
  for (int i = 0; i < 16; ++i) {
    int dr = color.rgb.red - kPalette[i][0], dg = color.rgb.green - kPalette[i][1],
        db = color.rgb.blue - kPalette[i][2];
    int distance = dr * dr + dg * dg + db * db;
    if (distance < best_distance) best = i, best_distance = distance;
  }
  return best;
}

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

struct TerminalCallbacks {
  static int SetTermProp(VTermProp prop, VTermValue* val, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<Terminal*>(user)->cursor_visible_ = val->boolean;
    return 1;
  }
  static int Bell(void* user) {
    ++static_cast<Terminal*>(user)->bells_;
    return 1;
  }
};

Terminal::Terminal(int rows, int columns) : rows_(rows), columns_(columns) {
  vt_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &Terminal::OnOutput, this);
  screen_ = vterm_obtain_screen(vt_);
  static VTermScreenCallbacks callbacks{};
  callbacks.settermprop = &TerminalCallbacks::SetTermProp;
  callbacks.bell = &TerminalCallbacks::Bell;
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_reset(screen_, 1);
}

Terminal::~Terminal() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) ::close(master_);
  vterm_free(vt_);
}

void Terminal::OnOutput(const char* s, size_t len, void* user) {
  auto* self = static_cast<Terminal*>(user);
  // Answers to the program's terminal queries go back as if the terminal had typed them.
  if (self->master_ >= 0) (void)!::write(self->master_, s, len);
}

void Terminal::Start(const std::vector<std::string>& argv, const std::string& dir,
                     const std::map<std::string, std::string>& env) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows_);
  ws.ws_col = static_cast<unsigned short>(columns_);
  int slave = -1;
  if (::openpty(&master_, &slave, nullptr, nullptr, &ws) != 0) throw std::runtime_error("openpty");
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(master_);
    ::login_tty(slave);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::setenv("TERM", "xterm-256color", 1);
    for (const auto& [k, v] : env) {
      if (v.empty()) {
        ::unsetenv(k.c_str());
      } else {
        ::setenv(k.c_str(), v.c_str(), 1);
      }
    }
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(slave);
  ::fcntl(master_, F_SETFL, O_NONBLOCK);
}

void Terminal::Type(const std::string& bytes) {
  Pump(0);
  (void)!::write(master_, bytes.data(), bytes.size());
}

void Terminal::Pump(int wait_ms) {
  pollfd pfd{master_, POLLIN, 0};
  if (::poll(&pfd, 1, wait_ms) <= 0) return;
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) break;
    output_.append(buf, static_cast<size_t>(n));
    vterm_input_write(vt_, buf, static_cast<size_t>(n));
  }
}

bool Terminal::WaitFor(const std::string& text, std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (Rows(1, rows_).find(text) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    Pump(20);
  }
}

int Terminal::WaitExit(std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  for (;;) {
    Pump(20);
    pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) break;
    if (std::chrono::steady_clock::now() >= end) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
      return -1;
    }
  }
  pid_ = -1;
  // What the program wrote just before its end is still in the pseudo-terminal.
  for (int i = 0; i < 5; ++i) Pump(10);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

SeenCell Terminal::Cell(int r, int c) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{r - 1, c - 1}, &cell);
  SeenCell seen;
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i) {
    AppendUtf8(seen.text, cell.chars[i]);
  }
  seen.foreground = DosColour(screen_, cell.fg, true);
  seen.background = DosColour(screen_, cell.bg, false);
  seen.blink = cell.attrs.blink;
  seen.bold = cell.attrs.bold;
  seen.reverse = cell.attrs.reverse;
  seen.underline = cell.attrs.underline != 0;
  return seen;
}

std::string Terminal::Row(int r) const {
  std::string line;
  for (int c = 1; c <= columns_; ++c) {
    std::string t = Cell(r, c).text;
    line += t.empty() ? " " : t;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

std::string Terminal::Rows(int from, int to) const {
  std::string out;
  for (int r = from; r <= to; ++r) out += Row(r) + "\n";
  return out;
}

int Terminal::CursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int Terminal::CursorColumn() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

std::string InstalledBin() {
  static std::once_flag once;
  static std::string bin;
  std::call_once(once, [] {
    std::string prefix = std::filesystem::temp_directory_path() /
                         ("packdesk-e2e-" + std::to_string(::getpid()));
    std::string cmd = "cmake --install '" PACKDESK_BUILD_DIR "' --prefix '" + prefix +
                      "' >/dev/null";
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("install failed: " + cmd);
    bin = prefix + "/bin";
    std::atexit([] { std::filesystem::remove_all(std::filesystem::path(bin).parent_path()); });
  });
  return bin;
}

Scratch::Scratch() {
  char tmpl[] = "/tmp/packdesk-scratch-XXXXXX";
  if (!::mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
  path_ = tmpl;
}

Scratch::~Scratch() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void Scratch::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream(File(name), std::ios::binary) << bytes;
}

std::string Scratch::Read(const std::string& name) const {
  std::ifstream in(File(name), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool Scratch::Exists(const std::string& name) const {
  return std::filesystem::exists(File(name));
}

}  // namespace e2e
