// SPDX-License-Identifier: MIT
// Draws the emulated 80x25 text screen on an ANSI terminal at its top-left corner: cells become
// UTF-8 glyphs and SGR colours, and only what differs from what the terminal already shows is
// sent. On a terminal of fewer than 25 rows it draws the screen's top rows that fit and never
// addresses a row below them. Knows nothing of the terminal device itself; it produces the bytes
// to write.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "pc/host/host.h"
#include "pc/hw/memory.h"

namespace pc {

// How one cell looks on the terminal. Colour: fg 0-15 and bg 0-7 in PC colour numbers.
// Monochrome: fg and bg stay kDefault and the flags carry the look.
struct CellStyle {
  static constexpr int8_t kDefault = -1;
  int8_t fg = kDefault;
  int8_t bg = kDefault;
  bool bold = false;
  bool underline = false;
  bool blink = false;
  bool reverse = false;
  bool operator==(const CellStyle&) const = default;
};

// The look of a PC attribute byte on a colour or a monochrome adapter.
CellStyle StyleFor(uint8_t attribute, bool monochrome);

class Renderer {
 public:
  // The bytes that bring the terminal from what it shows now to the screen. The first frame,
  // and the first after Invalidate, clears the terminal and draws every cell.
  std::string Frame(const ScreenState& screen);
  // Forgets what the terminal shows (it was resized, or another program used it).
  void Invalidate() { valid_ = false; }
  // The terminal's height: the screen's rows from the top that it has room for are drawn (all
  // kRows on a terminal that tall or taller), the others not. A cursor on a row not drawn is
  // hidden. A new height redraws everything with the next frame.
  void SetTerminalRows(int rows);
  // The bytes that hand the terminal back after the last frame: attributes reset, the cursor
  // shown in its usual shape where the emulated cursor stands (on the last row drawn when it
  // stands below), and a line end when the shell's prompt would otherwise land on painted text.
  // Changes nothing in the renderer.
  std::string Leave(const ScreenState& screen) const;

 private:
  struct Cell {
    char32_t glyph = 0;  // 0: unknown, drawn in any case
    CellStyle style;
  };
  enum class CursorShape : uint8_t { kUnknown, kUnderline, kBlock };
  struct State {
    int row = 0, col = 0;  // terminal cursor, 0-based; col kColumns: behind the last column
    bool position_known = false;
    bool style_known = false;
    CellStyle style;
    int visible = -1;  // terminal cursor shown (1), hidden (0), unknown (-1)
    CursorShape shape = CursorShape::kUnknown;
    bool shape_sent = false;  // a shape was set, so the terminal's own is to be restored
  };

  class Pass;

  // Appends the bytes for the changed cells and the cursor, starting from state.
  void Draw(const ScreenState& screen, State& state, std::array<Cell, kRows * kColumns>& shown,
            bool save_cursor, std::string& out) const;

  bool valid_ = false;
  int rows_ = kRows;  // the screen's rows that are drawn, from the top
  State state_;
  std::array<Cell, kRows * kColumns> shown_{};
};

}  // namespace pc
