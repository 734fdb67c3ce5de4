// SPDX-License-Identifier: MIT
#include "pc/host/terminal_host.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "dosname/path_text.h"
#include "pc/host/clock.h"
#include "pc/host/host_output.h"
#include "pc/host/host_text.h"
#include "pc/host/interrupt_key.h"
#include "pc/host/signal_hold.h"
#include "pc/host/terminal_capabilities.h"
#include "pc/hw/memory.h"

namespace pc {

namespace {

constexpr int kColoursNeeded = 8;  // the eight the colour scheme draws with, bright as bold
constexpr int kEscWaitMs = 40;     // how long the rest of an escape sequence may take to arrive
constexpr size_t kRestoreBytes = 256;
// The fewest rows the screen is drawn on: all but row 25, the title line, which nothing needs.
constexpr int kLeastRows = kRows - 1;

// What the signal handlers need to give the terminal back, kept where they can reach it without
// allocating: the modes to restore and the bytes that put the cursor and attributes right.
struct Restore {
  int fd = -1;
  termios saved{};  // the terminal's modes before raw mode
  termios raw{};
  volatile sig_atomic_t raw_active = 0;
  char bytes[kRestoreBytes] = {};
  volatile sig_atomic_t length = 0;
};
Restore g_restore;
volatile sig_atomic_t g_redraw = 0;  // the terminal was resized or used by others meanwhile

// Signals that end the program (their default action), after the terminal is given back.
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGABRT};
// Signals held off while the terminal gets a frame, so that no restore cuts a sequence in two.
constexpr int kHeldSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTSTP};
constexpr int kAllSignals[] = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT, SIGPIPE,
                               SIGABRT, SIGTSTP, SIGCONT, SIGWINCH};
struct sigaction g_previous[std::size(kAllSignals)];

void RestoreTerminal() {
  if (g_restore.fd < 0) return;
  const char* p = g_restore.bytes;
  size_t left = static_cast<size_t>(g_restore.length);
  while (left > 0) {
    ssize_t n = ::write(g_restore.fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (g_restore.raw_active) ::tcsetattr(g_restore.fd, TCSANOW, &g_restore.saved);
}

void InstallHandler(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  for (int held : kHeldSignals) sigaddset(&sa.sa_mask, held);
  sa.sa_flags = sig == SIGWINCH || sig == SIGCONT ? SA_RESTART : 0;
  ::sigaction(sig, &sa, nullptr);
}

void OnEndingSignal(int sig) {
  RestoreTerminal();
  RaiseDefault(sig);
}

// In raw mode Ctrl-C is a key and SIGINT comes from elsewhere: it ends the program. Else it is
// the Ctrl-C key typed at the line terminal (pc/host/interrupt_key.h).
void OnInterrupt(int sig) {
  if (g_restore.raw_active || !NoteInterrupt()) OnEndingSignal(sig);
}

void OnContinue(int) {
  int saved_errno = errno;
  if (g_restore.raw_active) ::tcsetattr(g_restore.fd, TCSANOW, &g_restore.raw);
  g_redraw = 1;
  errno = saved_errno;
}

void OnStop(int sig) {
  int saved_errno = errno;
  RestoreTerminal();
  RaiseDefault(sig);  // stops here until continued
  InstallHandler(SIGTSTP, OnStop);
  OnContinue(SIGCONT);
  errno = saved_errno;
}

void OnResize(int) {
  g_redraw = 1;
}

void InstallHandlers() {
  for (size_t i = 0; i < std::size(kAllSignals); ++i) {
    int sig = kAllSignals[i];
    ::sigaction(sig, nullptr, &g_previous[i]);
    if (sig == SIGTSTP) {
      InstallHandler(sig, OnStop);
    } else if (sig == SIGCONT) {
      InstallHandler(sig, OnContinue);
    } else if (sig == SIGWINCH) {
      InstallHandler(sig, OnResize);
    } else if (sig == SIGINT && g_previous[i].sa_handler != SIG_IGN) {
      InstallHandler(sig, OnInterrupt);
    } else if (g_previous[i].sa_handler != SIG_IGN) {  // an ignored signal stays ignored
      InstallHandler(sig, OnEndingSignal);
    }
  }
}

void RemoveHandlers() {
  for (size_t i = 0; i < std::size(kAllSignals); ++i) {
    ::sigaction(kAllSignals[i], &g_previous[i], nullptr);
  }
}

// The terminal's size, or none when it does not tell one.
std::optional<winsize> SizeOf(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    return std::nullopt;
  }
  return size;
}

}  // namespace

std::unique_ptr<TerminalHost> TerminalHost::Open() {
  std::optional<TerminalCapabilities> capabilities = CapabilitiesOfTerm();
  if (!capabilities || !capabilities->addresses_cursor) return nullptr;
  int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  if (!::isatty(fd)) {
    ::close(fd);
    return nullptr;
  }
  bool monochrome = NoColorAsked() || capabilities->colours < kColoursNeeded;
  return std::unique_ptr<TerminalHost>(new TerminalHost(fd, monochrome));
}

TerminalHost::TerminalHost(int fd, bool monochrome) : fd_(fd), monochrome_(monochrome) {
  g_restore.fd = fd;
  g_restore.length = 0;
  g_restore.raw_active = 0;
  g_redraw = 0;
  ForgetInterrupt();
  InstallHandlers();
}

TerminalHost::~TerminalHost() {
  if (!left_) {
    SignalHold held(kHeldSignals);
    RestoreTerminal();
  }
  RemoveHandlers();
  g_restore.fd = -1;
  g_restore.raw_active = 0;
  ::close(fd_);
}

uint32_t TerminalHost::Ticks() {
  return LocalTicks();
}

void TerminalHost::EnterRawMode() {
  if (g_restore.raw_active) return;
  termios modes{};
  if (::tcgetattr(fd_, &modes) != 0) return;
  termios raw = modes;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  SignalHold held(kHeldSignals);
  g_restore.saved = modes;
  g_restore.raw = raw;
  if (::tcsetattr(fd_, TCSANOW, &raw) == 0) g_restore.raw_active = 1;
}

bool TerminalHost::ReadInput(int wait_ms) {
  pollfd pfd{fd_, POLLIN, 0};
  if (::poll(&pfd, 1, wait_ms) <= 0) return false;
  char buffer[256];
  ssize_t n = ::read(fd_, buffer, sizeof buffer);
  if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
    input_ended_ = true;
    return false;
  }
  if (n < 0) return false;
  decoder_.Feed(std::string_view(buffer, static_cast<size_t>(n)));
  return true;
}

std::optional<KeyStroke> TerminalHost::NextKey(int wait_ms) {
  if (auto key = TakeInterruptKey()) return key;
  if (auto key = decoder_.Next()) return key;
  // Once input has ended, a program that waits for a key gets Esc, so that it goes on.
  if (input_ended_) return wait_ms > 0 ? std::optional(KeyStroke{keys::kEsc, 0}) : std::nullopt;
  if (wait_ms > 0) EnterRawMode();  // the program waits for keys
  if (wait_ms == 0 && !key_checks_.Due()) return std::nullopt;
  ReadInput(wait_ms);
  if (auto key = decoder_.Next()) return key;
  while (decoder_.Pending()) {
    if (!ReadInput(kEscWaitMs)) decoder_.Flush();
    if (auto key = decoder_.Next()) return key;
  }
  return std::nullopt;
}

void TerminalHost::Sleep(int ms) {
  ::poll(nullptr, 0, ms);
}

bool TerminalHost::TakeOver(std::string& why) {
  std::optional<winsize> size = SizeOf(fd_);
  if (size && (size->ws_col < kColumns || size->ws_row < kLeastRows)) {
    why = "the terminal has " + std::to_string(size->ws_col) + " columns and " +
          std::to_string(size->ws_row) + " rows; the screen needs " + std::to_string(kColumns) +
          " columns and " + std::to_string(kLeastRows) + " rows";
    return false;
  }
  EnterRawMode();
  taken_over_ = true;
  renderer_.SetTerminalRows(size ? size->ws_row : kRows);
  renderer_.Invalidate();
  return true;
}

void TerminalHost::Present(const ScreenState& screen) {
  if (!taken_over_) return;
  if (g_redraw) {
    g_redraw = 0;
    // A terminal that grew or shrank gets the rows it has room for.
    if (std::optional<winsize> size = SizeOf(fd_)) renderer_.SetTerminalRows(size->ws_row);
    renderer_.Invalidate();
  }
  std::string frame = renderer_.Frame(screen);
  std::string restore = renderer_.Leave(screen);
  Write(frame, &restore);
}

void TerminalHost::Write(std::string_view bytes, const std::string* restore) {
  SignalHold held(kHeldSignals);
  while (!bytes.empty() && !output_failed_) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && RetryWrite(fd_, errno)) continue;
    if (n <= 0) {
      output_failed_ = true;
      break;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  if (restore && restore->size() <= kRestoreBytes) {
    std::memcpy(g_restore.bytes, restore->data(), restore->size());
    g_restore.length = static_cast<sig_atomic_t>(restore->size());
  }
}

void TerminalHost::ClearConsole() {
  Write("\x1b[H\x1b[2J");
}

void TerminalHost::WriteConsole(std::string_view cp437) {
  Write(HostText(cp437));
}

void TerminalHost::Notice(std::string_view utf8) {
  std::string line;
  dosname::AppendPathText(line, utf8, dosname::PathForm::kNotice);
  WriteOut(STDERR_FILENO, line + "\n");
}

void TerminalHost::Bell() {
  Write("\a");
}

// A terminal that cannot be written to any more has nobody left to tell: the final screen
// counts as shown.
int TerminalHost::Leave(const ScreenState& screen, bool taken_over) {
  SignalHold held(kHeldSignals);
  if (taken_over && taken_over_) {
    Present(screen);
    Write(renderer_.Leave(screen));
  }
  if (g_restore.raw_active) {
    ::tcsetattr(fd_, TCSADRAIN, &g_restore.saved);
    g_restore.raw_active = 0;
  }
  g_restore.length = 0;
  left_ = true;
  return 0;
}

int TerminalHost::StandardHandle(int dos_handle) {
  return ::isatty(dos_handle) ? -1 : dos_handle;
}

// A child reads the terminal itself, key by key as they are typed.
int TerminalHost::ChildInput() {
  EnterRawMode();
  return fd_;
}

}  // namespace pc
