// SPDX-License-Identifier: MIT
// A child program's terminal output drawn into the emulated text screen, as a DOS teletype
// would: libvterm interprets the bytes, and glyphs, moves and erasures land in video memory.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "pc/machine.h"

struct VTerm;
struct VTermState;

namespace pc::exec {

class ChildScreen {
 public:
  // answer receives the terminal's replies to the child's queries (cursor position, device
  // attributes), to be written to the child's input.
  ChildScreen(Machine& machine, std::function<void(std::string_view)> answer);
  ~ChildScreen();
  ChildScreen(const ChildScreen&) = delete;
  ChildScreen& operator=(const ChildScreen&) = delete;

  // Interprets the child's output, from the cursor position the machine had at construction.
  void Feed(std::string_view bytes);
  // Puts the machine's cursor where the child's is.
  void StoreCursor();

  // The pen's own choices; what it leaves open keeps the attribute the cell had.
  struct Pen {
    std::optional<uint8_t> foreground;  // PC colours 0-15
    std::optional<uint8_t> background;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
  };

 private:
  friend struct ScreenCallbacks;
  uint8_t* Cell(int row, int column);

  Machine& machine_;
  std::function<void(std::string_view)> answer_;
  VTerm* vterm_;
  VTermState* state_;
  uint8_t* page_;          // the displayed page of video memory
  uint16_t cursor_field_;  // its cursor position in the BIOS data area
  Pen pen_;
};

}  // namespace pc::exec
