// SPDX-License-Identifier: MIT
#include "pc/host/stdio_host.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "dosname/path_text.h"
#include "pc/host/clock.h"
#include "pc/host/cp437.h"
#include "pc/host/host_output.h"
#include "pc/host/host_text.h"
#include "pc/host/keymap.h"
#include "pc/host/terminal_capabilities.h"
#include "pc/hw/memory.h"

namespace pc {

namespace {

// Waiting polls in a row after which the program counts as waiting for a key.
constexpr int kPollsBeforeTyping = 3;
constexpr int kStdOut = 1;  // DOS standard output handle

}  // namespace

uint32_t StdioHost::Ticks() {
  return LocalTicks();
}

std::optional<KeyStroke> StdioHost::NextKey(int wait_ms) {
  if (auto key = TakeInterruptKey()) return key;
  // Once input has ended, a program that waits for a key gets Esc, so that it goes on.
  if (input_ended_) return wait_ms > 0 ? std::optional(KeyStroke{keys::kEsc, 0}) : std::nullopt;
  if (wait_ms == 0) {
    ++calls_between_;
    return std::nullopt;
  }
  // A poll loop asks once without waiting and once with a wait; more calls in between mean the
  // program did something else meanwhile.
  idle_polls_ = calls_between_ > 1 ? 1 : idle_polls_ + 1;
  calls_between_ = 0;
  if (idle_polls_ < kPollsBeforeTyping) {
    Sleep(wait_ms);
    return std::nullopt;
  }
  pollfd pfd{STDIN_FILENO, POLLIN, 0};
  if (::poll(&pfd, 1, wait_ms) <= 0) return std::nullopt;
  unsigned char byte = 0;
  if (::read(STDIN_FILENO, &byte, 1) != 1) {
    input_ended_ = true;
    return KeyStroke{keys::kEsc, 0};
  }
  idle_polls_ = 0;
  return KeyForByte(byte);
}

void StdioHost::Sleep(int ms) {
  ::poll(nullptr, 0, ms);
}

bool StdioHost::Monochrome() {
  return NoColorAsked();
}

bool StdioHost::TakeOver(std::string&) {
  taken_over_ = true;
  interrupts_.EndAtOnce();
  return true;
}

void StdioHost::WriteConsole(std::string_view cp437) {
  WriteOut(STDOUT_FILENO, HostText(cp437));
}

void StdioHost::Notice(std::string_view utf8) {
  std::string line;
  dosname::AppendPathText(line, utf8, dosname::PathForm::kNotice);
  WriteOut(STDERR_FILENO, line + "\n");
}

int StdioHost::Leave(const ScreenState& screen, bool taken_over) {
  if (!taken_over) return 0;
  std::string out;
  for (int row = 0; row < kRows; ++row) {
    std::string line;
    for (int col = 0; col < kColumns; ++col) {
      AppendGlyphUtf8(line, screen.cells[static_cast<size_t>(row * kColumns + col) * 2]);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return WriteOut(STDOUT_FILENO, out) == out.size() ? 0 : errno;
}

// Once the screen is taken over, standard output is the console whose screen is written out at
// the end: what a program writes there lands on that screen. Before, it is the descriptor itself,
// so that a failing write is reported.
int StdioHost::StandardHandle(int dos_handle) {
  return dos_handle == kStdOut && taken_over_ ? -1 : dos_handle;
}

}  // namespace pc
