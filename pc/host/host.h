// SPDX-License-Identifier: MIT
// What the emulated PC needs from the machine it runs on: a clock, a keyboard, a display, a bell.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pc {

// A key as the keyboard hands it over: the key word (scan code high, character low) and the
// shift-flag byte that held while it was typed.
struct KeyStroke {
  uint16_t word = 0;
  uint8_t shift = 0;
};

// What the display shows: page 0 of the adapter's video memory and the cursor.
struct ScreenState {
  std::span<const uint8_t> cells;  // 80x25 cells, character then attribute
  int cursor_row = 0;              // 0-based
  int cursor_col = 0;              // 0-based
  bool cursor_visible = true;
  uint8_t cursor_start = 6;  // scan lines of the cursor shape
  uint8_t cursor_end = 7;
  bool monochrome = false;
};

class Host {
 public:
  virtual ~Host() = default;

  // Timer ticks since local midnight, 0 to 1,573,039.
  virtual uint32_t Ticks() = 0;
  // The next key typed, waiting at most wait_ms milliseconds for one.
  virtual std::optional<KeyStroke> NextKey(int wait_ms) = 0;
  // Blocks for the given time (keys typed meanwhile are kept for NextKey).
  virtual void Sleep(int ms) = 0;

  // True when the display adapter is to be a monochrome one.
  virtual bool Monochrome() = 0;
  // Takes the terminal over for full-screen drawing; false, with the reason, when it cannot.
  virtual bool TakeOver(std::string& why) = 0;
  // Shows the screen (only after TakeOver).
  virtual void Present(const ScreenState& screen) = 0;
  // Clears the line terminal and homes its cursor without taking it over.
  virtual void ClearConsole() = 0;
  // Line output to the console while the screen is not taken over (code page 437 bytes).
  virtual void WriteConsole(std::string_view cp437) = 0;
  // A one-line notice for the user on standard error (UTF-8).
  virtual void Notice(std::string_view utf8) = 0;
  // Sounds the bell of the controlling terminal.
  virtual void Bell() = 0;
  // The program has ended: give the terminal back, leaving the final screen visible. Returns 0,
  // or the host error (an errno value) of a final screen that could not be written.
  virtual int Leave(const ScreenState& screen, bool taken_over) = 0;

  // Host file descriptor behind DOS standard handle 0, 1 or 2, or -1 when it is the console.
  virtual int StandardHandle(int dos_handle) = 0;

  // While a child program runs: the descriptor whose bytes the user types, handed to the child
  // as they arrive; -1 when nobody types to children (no terminal, tests).
  virtual int ChildInput() { return -1; }
};

}  // namespace pc
