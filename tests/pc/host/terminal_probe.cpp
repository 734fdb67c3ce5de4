// SPDX-License-Identifier: MIT
// A small program on the emulated PC for the terminal tests, run on a pseudo-terminal or without
// one. The first word of its command line picks what it does:
//   paint  paints "READY" on row 1, text on row 3 and "TITLE" on row 25, puts the cursor on
//          row 5, column 10, then shows the key word of every key typed on row 10 until q or
//          Esc ends it;
//   wait   writes a line and waits for q or Esc without touching the screen;
//   lines  writes two lines of console output and ends;
//   clear  clears the screen through the BIOS, homes the cursor and writes one line;
//   calls  writes a line, then makes DOS calls for up to ten seconds without a break handler;
//   busy   writes a line, then runs for up to ten seconds without any service call.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "pc/bios/keyboard.h"
#include "pc/bios/video.h"
#include "pc/dos/directory.h"
#include "pc/machine.h"
#include "pc/program.h"

namespace pc {
namespace {

constexpr uint8_t kEscChar = 0x1B;

void Put(int row, int col, std::string_view text, uint8_t attr) {
  Machine& m = Machine::Current();
  for (char c : text) {
    auto offset = static_cast<uint16_t>((row * kColumns + col++) * 2);
    m.memory().Write8(m.DisplaySegment(), offset, static_cast<uint8_t>(c));
    m.memory().Write8(m.DisplaySegment(), static_cast<uint16_t>(offset + 1), attr);
  }
}

bool Ends(uint16_t key) {
  auto ch = static_cast<uint8_t>(key);
  return ch == 'q' || ch == kEscChar;
}

void ProbeMain() {
  Machine& m = Machine::Current();
  std::string_view tail = m.command_tail;
  if (tail == " paint") {
    Put(0, 0, "READY", 0x4F);
    Put(2, 0, "painted text", 0x0C);
    Put(kRows - 1, 0, "TITLE", 0x4F);
    bios::SetCursorPosition(0, 4, 9);
    std::string keys = "KEYS";
    for (;;) {
      uint16_t key = bios::ReadKeyEnhanced();
      char hex[8];
      std::snprintf(hex, sizeof hex, " %04X", key);
      keys += hex;
      Put(9, 0, keys, 0x07);
      if (Ends(key)) m.Exit(0);
    }
  }
  if (tail == " wait") {
    m.ConsoleWrite("waiting\r\n");
    while (!Ends(bios::ReadKey())) {
    }
    return;
  }
  if (tail == " lines") {
    m.ConsoleWrite("line one\r\nline two\r\n");
    return;
  }
  if (tail == " calls" || tail == " busy") {
    m.ConsoleWrite(tail == " calls" ? "calling\r\n" : "busy\r\n");
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      if (tail == " calls") {
        dos::GetCurrentDrive();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    return;
  }
  if (tail == " clear") {
    bios::ScrollUp(0, 0x07, 0, 0, kRows - 1, kColumns - 1);
    bios::SetCursorPosition(0, 0, 0);
    m.ConsoleWrite("listing\r\n");
    return;
  }
  m.Exit(2);
}

}  // namespace
}  // namespace pc

int main(int argc, char** argv) {
  return pc::RunProgram(argc, argv, &pc::ProbeMain);
}
