// SPDX-License-Identifier: MIT
#include "lister/clear_screen.h"

#include <cstdint>

#include "pc/bios/video.h"

namespace pakscan {

namespace {

constexpr uint8_t kModeColor80 = 3;  // int 10h video mode: 80x25 colour text
constexpr uint8_t kModeMono80 = 7;   // int 10h video mode: 80x25 monochrome text
constexpr uint8_t kBlink = 0x80;     // attribute bit: blinking text
constexpr uint8_t kBottomRow = 24;
constexpr uint8_t kRightColumn = 79;

bool IsTextMode(uint8_t mode) {
  return mode <= kModeColor80 || mode == kModeMono80;
}

}  // namespace

void ClearScreen() {
  pc::bios::VideoModeInfo video = pc::bios::GetVideoMode();
  auto attribute =
      static_cast<uint8_t>((pc::bios::ReadCharAndAttribute(video.page) >> 8) & ~kBlink);
  if (!IsTextMode(video.mode)) pc::bios::SetVideoMode(kModeColor80);
  pc::bios::ScrollUp(0, attribute, 0, 0, kBottomRow, kRightColumn);
  pc::bios::SetCursorPosition(0, 0, 0);
}

}  // namespace pakscan
