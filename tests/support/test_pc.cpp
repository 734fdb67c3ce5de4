// SPDX-License-Identifier: MIT
#include "tests/support/test_pc.h"

#include "pc/host/cp437.h"
#include "pc/host/keymap.h"
#include "pc/hw/bda.h"

namespace pc::test {

namespace {

// Drives a machine on a virtual host: Type queues keys on the host, Run executes a program, and
// the screen readers decode the snapshot that Machine::Screen returns. CellOffset turns 1-based
// rows and columns into a byte offset, used both for that snapshot and for PutText's writes to
// display memory. Cursor goes the other way and adds 1 to the snapshot's 0-based position.
VirtualHost HostFor(bool monochrome) {
  VirtualHost host;
  host.monochrome = monochrome;
  return host;
}

// A cell takes two bytes, character then attribute: row 2, column 1 gives (1 * 80 + 0) * 2 = 160.
size_t CellOffset(int row, int column) {
  return static_cast<size_t>((row - 1) * kColumns + (column - 1)) * 2;
}

}  // namespace

// host is declared before machine, so its adapter is already chosen when the machine is built on
// it.
TestPc::TestPc(bool monochrome) : host(HostFor(monochrome)), machine(host) {}

int TestPc::Run(ProgramMain main, std::string_view tail) {
  machine.command_tail = std::string(tail);
  return RunOn(machine, main);
}

void Type(VirtualHost& host, std::string_view ascii) {
  for (char c : ascii) {
    KeyStroke key = KeyForByte(static_cast<uint8_t>(c));
    host.Press(key.word, key.shift);
  }
}

std::string RowText(const Machine& machine, int row) {
  ScreenState s = machine.Screen();
  std::string text;
  for (int column = 1; column <= kColumns; ++column) {
    text += static_cast<char>(s.cells[CellOffset(row, column)]);
  }
  return text;
}

std::vector<std::string> ScreenPicture(const Machine& machine, int top, int bottom, int left,
                                       int right) {
  std::vector<std::string> rows;
  for (int row = top; row <= bottom; ++row) {
    std::string text =
        RowText(machine, row)
            .substr(static_cast<size_t>(left - 1), static_cast<size_t>(right - left + 1));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    // Converted only after cutting and trimming, which count one byte per column; in UTF-8 a glyph
    // can take several.
    rows.push_back(Cp437GlyphsToUtf8(text));
  }
  return rows;
}

uint8_t CellChar(const Machine& machine, int row, int column) {
  return machine.Screen().cells[CellOffset(row, column)];
}

uint8_t CellAttribute(const Machine& machine, int row, int column) {
  return machine.Screen().cells[CellOffset(row, column) + 1];
}

std::vector<uint8_t> RowAttributes(const Machine& machine, int row) {
  std::vector<uint8_t> attributes;
  for (int column = 1; column <= kColumns; ++column) {
    attributes.push_back(CellAttribute(machine, row, column));
  }
  return attributes;
}

CursorPlace Cursor(const Machine& machine) {
  ScreenState s = machine.Screen();
  return {s.cursor_row + 1, s.cursor_col + 1, s.cursor_visible};
}

void PutText(Machine& machine, int row, int column, std::string_view cp437, uint8_t attribute) {
  auto offset = static_cast<uint16_t>(CellOffset(row, column));
  for (char c : cp437) {
    machine.memory().Write8(machine.DisplaySegment(), offset++, static_cast<uint8_t>(c));
    machine.memory().Write8(machine.DisplaySegment(), offset++, attribute);
  }
}

std::vector<uint16_t> WaitingKeys(const Machine& machine) {
  const Memory& mem = machine.memory();
  std::vector<uint16_t> keys;
  uint16_t head = mem.Read16(bda::kSegment, bda::kKeyHead);
  uint16_t tail = mem.Read16(bda::kSegment, bda::kKeyTail);
  // The buffer is a ring, empty when head equals tail. The guard ends the walk after 16 words
  // should head never meet tail.
  for (int guard = 0; head != tail && guard < 16; ++guard) {
    keys.push_back(mem.Read16(bda::kSegment, head));
    head = static_cast<uint16_t>(head + 2);
    if (head >= bda::kKeyBufferEnd) head = bda::kKeyBuffer;
  }
  return keys;
}

}  // namespace pc::test
