// SPDX-License-Identifier: MIT
// The test machine: an emulated PC on a virtual host (screen in memory, scripted keyboard,
// virtual clock), and the small helpers tests use to type keys and read the screen back. Rows
// and columns are 1-based, as the programs count them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/machine.h"
#include "pc/program.h"
#include "tests/support/virtual_host.h"

namespace pc::test {

// A fresh PC for one test; colour unless asked for a monochrome adapter.
struct TestPc {
  explicit TestPc(bool monochrome = false);
  // Runs a program's main procedure with a command tail as DOS hands it over (code page 437,
  // a blank before each word); returns its exit code.
  int Run(ProgramMain main, std::string_view tail = "");

  VirtualHost host;
  Machine machine;
};

// Queues each byte of an ASCII text as the key the terminal keyboard gives for it (y gives
// 1579h, Y 1559h with Shift, "\r" Enter, "\x1b" Esc).
void Type(VirtualHost& host, std::string_view ascii);

// The 80 characters of a screen row, code page 437 bytes as stored.
std::string RowText(const Machine& machine, int row);
// Rows top to bottom, columns left to right, as UTF-8 glyphs with trailing blanks removed: the
// picture a test compares with a literal.
std::vector<std::string> ScreenPicture(const Machine& machine, int top = 1, int bottom = kRows,
                                       int left = 1, int right = kColumns);
uint8_t CellChar(const Machine& machine, int row, int column);
uint8_t CellAttribute(const Machine& machine, int row, int column);
// The attributes of a row's 80 cells.
std::vector<uint8_t> RowAttributes(const Machine& machine, int row);

struct CursorPlace {
  int row;
  int column;
  bool visible;
  bool operator==(const CursorPlace&) const = default;
};
CursorPlace Cursor(const Machine& machine);

// Writes code page 437 text into consecutive cells of page 0, as a program or child would.
void PutText(Machine& machine, int row, int column, std::string_view cp437,
             uint8_t attribute = 0x07);

// The key words waiting in the BIOS type-ahead buffer, head to tail.
std::vector<uint16_t> WaitingKeys(const Machine& machine);

}  // namespace pc::test
