// SPDX-License-Identifier: MIT
#include "pc/bios/video.h"

#include <algorithm>

#include "pc/hw/bda.h"
#include "pc/machine.h"

namespace pc::bios {

namespace {

// Carries out the BIOS video calls on the emulated text memory, with the mode, cursor positions
// and active page kept in the BIOS data area. Mode setting and both window scrolls end in Scroll,
// which changes the cells through Cell. Calls that need a drawn screen take the terminal over
// first; clearing the whole screen or homing the cursor does not, so simple line output can stay
// on a plain terminal.
constexpr uint8_t kBel = 0x07, kBs = 0x08, kLf = 0x0A, kCr = 0x0D;

Memory& Mem() {
  return Machine::Current().memory();
}

// Points at the character byte of a cell, with its attribute in the byte after it, or is null when
// the cell lies outside video memory. With 80 columns, row 1, column 2 is (80 + 2) * 2 = 164 bytes
// into its page.
uint8_t* Cell(uint8_t page, int row, int column) {
  auto video = Mem().Video(Machine::Current().DisplaySegment());
  size_t offset = page * kPageBytes + static_cast<size_t>(row * kColumns + column) * 2;
  return offset + 1 < video.size() ? &video[offset] : nullptr;
}

// Edges past the screen count as whole too, so a window given as 0,0 to 255,255 qualifies.
bool WholeScreen(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
  return top == 0 && left == 0 && bottom >= kRows - 1 && right >= kColumns - 1;
}

// Moves the lines of a window by `lines` (positive up, negative down), blanking what is freed.
void Scroll(int lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
            uint8_t right) {
  Machine& m = Machine::Current();
  m.Housekeeping();
  int b = std::min<int>(bottom, kRows - 1), r = std::min<int>(right, kColumns - 1);
  if (top > b || left > r) return;
  int height = b - top + 1;
  // Zero, or a count that would move every line out, becomes a plain clear, and the direction no
  // longer matters. A window of rows 5 to 9 has height 5, so -7 ends up as 5 and blanks all five
  // rows.
  if (lines == 0 || lines >= height || -lines >= height) lines = height;
  // Clearing the whole screen leaves a line terminal a line terminal; any other scroll needs the
  // screen drawn as it is.
  bool clears_screen = lines == height && WholeScreen(top, left, bottom, right);
  if (!clears_screen) m.TakeOver();
  uint8_t page = m.memory().Read8(bda::kSegment, bda::kActivePage);
  auto copy_row = [&](int to, int from) {
    for (int c = left; c <= r; ++c) {
      uint8_t* d = Cell(page, to, c);
      const uint8_t* s = Cell(page, from, c);
      d[0] = s[0];
      d[1] = s[1];
    }
  };
  auto blank_row = [&](int row) {
    for (int c = left; c <= r; ++c) {
      uint8_t* d = Cell(page, row, c);
      d[0] = ' ';
      d[1] = attribute;
    }
  };
  if (lines == height) {
    for (int row = top; row <= b; ++row) blank_row(row);
  } else if (lines > 0) {
    // Runs from the top down so that each row is read before it is overwritten. For rows 0 to 4
    // and 2 lines, 2 goes to 0, 3 to 1 and 4 to 2, then rows 3 and 4 are blanked.
    for (int row = top; row + lines <= b; ++row) copy_row(row, row + lines);
    for (int row = b - lines + 1; row <= b; ++row) blank_row(row);
  } else {
    int n = -lines;
    // Moving down has to start at the bottom for the same reason: for rows 0 to 4 and n = 1, 3
    // goes to 4 first and 0 to 1 last, then row 0 is blanked.
    for (int row = b; row - n >= top; --row) copy_row(row, row - n);
    for (int row = top; row < top + n; ++row) blank_row(row);
  }
  // With the terminal still not taken over, this was a clear of the whole screen, and the host
  // console is cleared to match.
  if (!m.taken_over()) m.host().ClearConsole();
  m.Present();
}

}  // namespace

void SetVideoMode(uint8_t mode) {
  Machine& m = Machine::Current();
  m.memory().Write8(bda::kSegment, bda::kVideoMode, mode);
  m.memory().Write8(bda::kSegment, bda::kActivePage, 0);
  for (int page = 0; page < 8; ++page) {
    m.memory().Write16(bda::kSegment, static_cast<uint16_t>(bda::kCursorPos + 2 * page), 0);
  }
  // Comes after page 0 is made active, because Scroll clears the page it finds active. The count 0
  // over the full window keeps it from taking the terminal over.
  Scroll(0, 0x07, 0, 0, kRows - 1, kColumns - 1);
}

void SetCursorShape(uint8_t start, uint8_t end) {
  Machine& m = Machine::Current();
  m.Housekeeping();
  m.memory().Write16(bda::kSegment, bda::kCursorShape, static_cast<uint16_t>(start << 8 | end));
  m.Present();
}

void SetCursorPosition(uint8_t page, uint8_t row, uint8_t column) {
  Machine& m = Machine::Current();
  m.Housekeeping();
  // The BIOS data area has cursor slots for eight pages; a higher number would write past them.
  if (page > 7) return;
  bool shown = page == m.memory().Read8(bda::kSegment, bda::kActivePage);
  // Only a move on the visible page to somewhere other than the top left corner needs a drawn
  // screen.
  if (shown && (row != 0 || column != 0)) m.TakeOver();
  m.memory().Write16(bda::kSegment, static_cast<uint16_t>(bda::kCursorPos + 2 * page),
                     static_cast<uint16_t>(row << 8 | column));
  m.Present();
}

void ScrollUp(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
              uint8_t right) {
  Scroll(lines, attribute, top, left, bottom, right);
}

void ScrollDown(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                uint8_t right) {
  // A negative count makes Scroll move the lines down, while 0 keeps its meaning of clearing the
  // window.
  Scroll(lines == 0 ? 0 : -lines, attribute, top, left, bottom, right);
}

uint16_t ReadCharAndAttribute(uint8_t page) {
  Machine& m = Machine::Current();
  m.Housekeeping();
  uint16_t pos =
      m.memory().Read16(bda::kSegment, static_cast<uint16_t>(bda::kCursorPos + 2 * page));
  // The position word has the row in its high byte: 0x0A05 is row 10, column 5.
  const uint8_t* cell = Cell(page, pos >> 8, pos & 0xFF);
  return cell ? static_cast<uint16_t>(cell[1] << 8 | cell[0]) : 0;
}

void WriteTeletype(uint8_t character) {
  Machine& m = Machine::Current();
  Memory& mem = m.memory();
  uint8_t page = mem.Read8(bda::kSegment, bda::kActivePage);
  auto pos_addr = static_cast<uint16_t>(bda::kCursorPos + 2 * page);
  uint16_t pos = mem.Read16(bda::kSegment, pos_addr);
  int row = pos >> 8, column = pos & 0xFF;
  switch (character) {
    case kBel:
      m.host().Bell();
      return;
    case kBs:
      // Only moves the cursor: the character stays, and at column 0 nothing happens.
      if (column > 0) --column;
      break;
    case kCr:
      column = 0;
      break;
    case kLf:
      ++row;
      break;
    default:
      // Writes the character byte alone, which keeps the cell's attribute. The cursor advances
      // even if there is no such cell.
      if (uint8_t* cell = Cell(page, row, column)) cell[0] = character;
      ++column;
  }
  // The wrap comes right after the last column is written, not with the next character, so the
  // stored column stays within the line.
  if (column >= kColumns) {
    column = 0;
    ++row;
  }
  if (row >= kRows) {
    // The line that scrolls in takes the attribute of the cell at the cursor.
    uint8_t attribute = Cell(page, kRows - 1, std::min(column, kColumns - 1))[1];
    for (int r = 0; r < kRows - 1; ++r) {
      std::copy_n(Cell(page, r + 1, 0), kColumns * 2, Cell(page, r, 0));
    }
    for (int c = 0; c < kColumns; ++c) {
      uint8_t* cell = Cell(page, kRows - 1, c);
      cell[0] = ' ';
      cell[1] = attribute;
    }
    row = kRows - 1;
  }
  mem.Write16(bda::kSegment, pos_addr, static_cast<uint16_t>(row << 8 | column));
}

VideoModeInfo GetVideoMode() {
  Machine& m = Machine::Current();
  m.Housekeeping();
  return {m.memory().Read8(bda::kSegment, bda::kVideoMode),
          static_cast<uint8_t>(m.memory().Read16(bda::kSegment, bda::kTextColumns)),
          m.memory().Read8(bda::kSegment, bda::kActivePage)};
}

}  // namespace pc::bios
