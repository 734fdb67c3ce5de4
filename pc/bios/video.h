// SPDX-License-Identifier: MIT
// BIOS video services (interrupt 10h) over the emulated text adapter.
#pragma once

#include <cstdint>

namespace pc::bios {

inline constexpr uint8_t kCursorHidden = 0x20;  // int 10h 01h: bit 5 of the start line hides it

// int 10h, function 00h: set the video mode; a text mode clears the screen.
void SetVideoMode(uint8_t mode);
// int 10h, function 01h: cursor shape, start scan line (bit 5: hidden) and end scan line.
void SetCursorShape(uint8_t start, uint8_t end);
// int 10h, function 02h: cursor position of a page, 0-based.
void SetCursorPosition(uint8_t page, uint8_t row, uint8_t column);
// int 10h, functions 06h and 07h: scroll a window up or down by lines (0 clears it), filling
// with blanks in the attribute. Rows and columns 0-based and inclusive.
void ScrollUp(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
              uint8_t right);
void ScrollDown(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                uint8_t right);
// int 10h, function 08h: character (low byte) and attribute (high byte) at a page's cursor.
uint16_t ReadCharAndAttribute(uint8_t page);
// int 10h, function 0Eh: teletype output on the active page; CR, LF, BS and BEL act, the rest is
// written in the attribute the cell had; the screen scrolls at the bottom.
void WriteTeletype(uint8_t character);

struct VideoModeInfo {
  uint8_t mode;
  uint8_t columns;
  uint8_t page;
};
// int 10h, function 0Fh: current mode, columns and active page.
VideoModeInfo GetVideoMode();

}  // namespace pc::bios
