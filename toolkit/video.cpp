// SPDX-License-Identifier: MIT
#include "toolkit/video.h"

#include <algorithm>
#include <array>

#include "pc/bios/video.h"
#include "pc/hw/bda.h"
#include "pc/hw/cpu.h"
#include "pc/hw/memory.h"
#include "pc/hw/ports.h"
#include "pc/machine.h"

namespace packdesk {

namespace {

constexpr int32_t kRowBytes = pc::kColumns * 2;  // one row of cells, character and attribute
constexpr int32_t kCellBytes = 2;
constexpr int16_t kLastPage = 3;  // pages 0 to 3 of the 80x25 text screen
constexpr uint8_t kBlank = 0x20;

// The frame characters of DrawBox's styles 1 to 4 (code page 437).
struct FrameStyle {
  uint8_t top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};
constexpr std::array<FrameStyle, 4> kFrameStyles{{
    {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3},  // 1: single line
    {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA},  // 2: double line
    {0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3},  // 3: double horizontals, single verticals
    {0xD6, 0xB7, 0xD3, 0xBD, 0xC4, 0xBA},  // 4: single horizontals, double verticals
}};

// The video segment of the run (0 until the first screen access) and the machine it was found on.
uint16_t g_video_segment = 0;
const pc::Machine* g_video_machine = nullptr;

// Where screen accesses go: the video segment, and the CRT status port when the segment is the
// colour one, whose cells are touched only at the start of a horizontal retrace.
struct Screen {
  uint16_t segment;
  bool avoid_snow;
  uint16_t status_port;
};

Screen FindScreen() {
  pc::Machine& machine = pc::Machine::Current();
  pc::Memory& memory = machine.memory();
  if (g_video_segment == 0 || g_video_machine != &machine) {
    uint16_t equipment = memory.Read16(pc::bda::kSegment, pc::bda::kEquipment);
    bool mono = (equipment & pc::bda::kEquipVideoMask) == pc::bda::kEquipVideoMono;
    g_video_segment = mono ? pc::kMonoSegment : pc::kColorSegment;
    g_video_machine = &machine;
  }
  auto port = static_cast<uint16_t>(memory.Read16(pc::bda::kSegment, pc::bda::kCrtBase) +
                                    pc::kCrtStatusOffset);
  return {g_video_segment, g_video_segment == pc::kColorSegment, port};
}

// Waits until the display leaves a retrace, then holds interrupts off until the next one starts;
// the caller touches one cell and calls pc::Sti.
void WaitForRetraceStart(const Screen& screen) {
  while ((pc::In(screen.status_port) & pc::kCrtRetrace) != 0) {
  }
  pc::Cli();
  while ((pc::In(screen.status_port) & pc::kCrtRetrace) == 0) {
  }
}

// Byte offset of a cell from the start of the video segment. Column 0 is the last cell of the
// row above, column 81 the first of the row below.
int32_t CellOffset(int32_t page, int32_t row, int32_t column) {
  return (row - 1) * kRowBytes + (column - 1) * kCellBytes + page * int32_t{pc::kPageBytes};
}

bool InVideoMemory(int32_t offset) {
  return offset >= 0 && offset + kCellBytes <= int32_t{pc::kVideoBytes};
}

bool InPage(int32_t offset, int32_t page) {
  int32_t start = page * int32_t{pc::kPageBytes};
  return offset >= start && offset + kCellBytes <= start + int32_t{pc::kPageBytes};
}

// Writes one cell; a cell outside video memory is not written.
void WriteCell(const Screen& screen, int32_t offset, uint8_t character, uint8_t attribute) {
  if (!InVideoMemory(offset)) return;
  auto word = static_cast<uint16_t>(attribute << 8 | character);
  pc::Memory& memory = pc::Machine::Current().memory();
  if (!screen.avoid_snow) {
    memory.Write16(screen.segment, static_cast<uint16_t>(offset), word);
    return;
  }
  WaitForRetraceStart(screen);
  memory.Write16(screen.segment, static_cast<uint16_t>(offset), word);
  pc::Sti();
}

uint8_t ReadCharacter(const Screen& screen, int32_t offset) {
  pc::Memory& memory = pc::Machine::Current().memory();
  if (!screen.avoid_snow) return memory.Read8(screen.segment, static_cast<uint16_t>(offset));
  WaitForRetraceStart(screen);
  uint8_t character = memory.Read8(screen.segment, static_cast<uint16_t>(offset));
  pc::Sti();
  return character;
}

// A row of a box from the left to the right column: the left character, the middle one in
// between, the right character. Only the cells inside video memory are visited.
void DrawBoxRow(const Screen& screen, int32_t offset, int32_t inner, uint8_t left, uint8_t middle,
                uint8_t middle_attribute, uint8_t right, uint8_t frame) {
  WriteCell(screen, offset, left, frame);
  int32_t first = std::max(1, -offset / kCellBytes);
  int32_t last = std::min(inner, (int32_t{pc::kVideoBytes} - offset) / kCellBytes);
  for (int32_t i = first; i <= last; ++i) {
    WriteCell(screen, offset + i * kCellBytes, middle, middle_attribute);
  }
  WriteCell(screen, offset + (inner + 1) * kCellBytes, right, frame);
}

}  // namespace

void ForgetVideoSegment() {
  g_video_segment = 0;
  g_video_machine = nullptr;
}

void PrintAt(std::string& text, int16_t& page, int16_t& row, int16_t& column, int16_t& attribute) {
  if (page < 0 || page > kLastPage) return;
  int32_t offset = CellOffset(page, row, column);
  Screen screen = FindScreen();
  auto colour = static_cast<uint8_t>(attribute);
  for (char c : text) {
    if (InPage(offset, page)) WriteCell(screen, offset, static_cast<uint8_t>(c), colour);
    offset += kCellBytes;
  }
}

void ReadScreen(std::string& destination, int16_t& page, int16_t& row, int16_t& column,
                int16_t& length) {
  if (page < 0 || page > kLastPage) return;
  int32_t offset = CellOffset(page, row, column);
  Screen screen = FindScreen();
  size_t count = std::min(static_cast<size_t>(std::max<int16_t>(length, 0)), destination.size());
  for (size_t i = 0; i < count; ++i, offset += kCellBytes) {
    if (InPage(offset, page)) destination[i] = static_cast<char>(ReadCharacter(screen, offset));
  }
}

void DrawBox(int16_t& fill, int16_t& style, int16_t& frame, int16_t& page, int16_t& top,
             int16_t& left, int16_t& bottom, int16_t& right) {
  int32_t first_row = std::min(top, bottom), last_row = std::max(top, bottom);
  int32_t first_column = std::min(left, right), last_column = std::max(left, right);
  int32_t inner = last_column - first_column - 1;

  FrameStyle chars;
  if (style >= 1 && style <= static_cast<int16_t>(kFrameStyles.size())) {
    chars = kFrameStyles[static_cast<size_t>(style - 1)];
  } else {
    auto c = static_cast<uint8_t>(style);
    chars = {c, c, c, c, c, c};
  }
  auto frame_attribute = static_cast<uint8_t>(frame);
  auto fill_attribute = static_cast<uint8_t>(fill);

  Screen screen = FindScreen();
  DrawBoxRow(screen, CellOffset(page, first_row, first_column), inner, chars.top_left,
             chars.horizontal, frame_attribute, chars.top_right, frame_attribute);
  for (int32_t r = first_row + 1; r < last_row; ++r) {
    DrawBoxRow(screen, CellOffset(page, r, first_column), inner, chars.vertical, kBlank,
               fill_attribute, chars.vertical, frame_attribute);
  }
  if (last_row != first_row) {
    DrawBoxRow(screen, CellOffset(page, last_row, first_column), inner, chars.bottom_left,
               chars.horizontal, frame_attribute, chars.bottom_right, frame_attribute);
  }
}

void ClearWindow(int16_t& attribute, int16_t& top, int16_t& left, int16_t& bottom, int16_t& right) {
  // The BIOS counts rows and columns from 0.
  auto bios_top = static_cast<uint8_t>(top - 1), bios_left = static_cast<uint8_t>(left - 1);
  pc::bios::ScrollDown(0, static_cast<uint8_t>(attribute), bios_top, bios_left,
                       static_cast<uint8_t>(bottom - 1), static_cast<uint8_t>(right - 1));
  pc::bios::SetCursorPosition(0, bios_top, bios_left);
}

}  // namespace packdesk
