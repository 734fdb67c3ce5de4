// SPDX-License-Identifier: MIT
#include "pc/machine.h"

#include <filesystem>

#include "pc/bios/keyboard.h"
#include "pc/bios/video.h"
#include "pc/dos/state.h"
#include "pc/exit_status.h"
#include "pc/hw/bda.h"

namespace pc {

namespace {
Machine* g_current = nullptr;

constexpr uint16_t kCrtColorBase = 0x3D4;
constexpr uint16_t kCrtMonoBase = 0x3B4;
constexpr uint8_t kModeColor80 = 3;  // int 10h video mode: 80x25 colour text
constexpr uint8_t kModeMono80 = 7;   // int 10h video mode: 80x25 monochrome text
}  // namespace

Machine::Machine(Host& host) : host_(host), dos_(std::make_unique<dos::DosState>()) {
  // Machines nest like a stack: each restores its predecessor when destroyed, so they must be
  // destroyed in reverse order of construction.
  previous_ = g_current;
  g_current = this;

  bool mono = host_.Monochrome();
  Memory& m = memory_;
  using namespace bda;
  m.Write16(kSegment, kEquipment, mono ? kEquipVideoMono : kEquipVideoColor80);
  // Equal head and tail mean an empty buffer, which is also how Housekeeping tests for waiting
  // keys.
  m.Write16(kSegment, kKeyHead, kKeyBuffer);
  m.Write16(kSegment, kKeyTail, kKeyBuffer);
  m.Write8(kSegment, kVideoMode, mono ? kModeMono80 : kModeColor80);
  m.Write16(kSegment, kTextColumns, static_cast<uint16_t>(pc::kColumns));
  m.Write16(kSegment, kPageSize, static_cast<uint16_t>(kPageBytes));
  m.Write16(kSegment, kCursorShape, mono ? 0x0B0C : 0x0607);
  m.Write16(kSegment, kCrtBase, mono ? kCrtMonoBase : kCrtColorBase);
  m.Write8(kSegment, kKeyboardStatus, kEnhancedKeyboard);
  // Seeding from the host's clock gives the first Housekeeping call a real count to compare with
  // when it looks for midnight.
  last_ticks_ = host_.Ticks();
  m.Write16(kSegment, kTicks, static_cast<uint16_t>(last_ticks_));
  m.Write16(kSegment, kTicks + 2, static_cast<uint16_t>(last_ticks_ >> 16));
}

Machine::~Machine() {
  g_current = previous_;
}

Machine& Machine::Current() {
  // There is no null check, so a Machine must exist before any port or interrupt-flag call.
  return *g_current;
}

void Machine::Housekeeping(int wait_ms) {
  using namespace bda;
  // With kTicksPerDay / 2 at 786,520, a move from 1,573,000 to 5 sets the midnight byte, since
  // 786,525 is less than 1,573,000; a step from 1,000 back to 900 does not.
  uint32_t now = host_.Ticks();
  // The count falls back by most of a day when midnight passes; a small step back is the host's
  // clock being set, not a new day.
  if (now + kTicksPerDay / 2 < last_ticks_) memory_.Write8(kSegment, kMidnight, 1);
  last_ticks_ = now;
  memory_.Write16(kSegment, kTicks, static_cast<uint16_t>(now));
  memory_.Write16(kSegment, kTicks + 2, static_cast<uint16_t>(now >> 16));

  // The clock moves even with interrupts off; keys are left with the host until a later call finds
  // them on.
  if (!interrupts_enabled) return;
  bool waiting = memory_.Read16(kSegment, kKeyHead) != memory_.Read16(kSegment, kKeyTail);
  // At most the first fetch may wait; once a key is buffered, the rest are drained with a wait of
  // 0.
  while (auto key = host_.NextKey(waiting ? 0 : wait_ms)) {
    bios::StoreKey(*key);
    waiting = true;
  }
}

uint16_t Machine::DisplaySegment() const {
  uint16_t equipment = memory_.Read16(bda::kSegment, bda::kEquipment);
  return (equipment & bda::kEquipVideoMask) == bda::kEquipVideoMono ? kMonoSegment : kColorSegment;
}

void Machine::TakeOver() {
  if (taken_over_ || takeover_refused_) return;
  std::string why;
  if (!host_.TakeOver(why)) {
    // Set before Exit throws, because Finish calls Present again while ending the program; without
    // the flag that would repeat the notice and throw a second time.
    takeover_refused_ = true;
    std::string name = std::filesystem::path(program_path).filename().string();
    host_.Notice(name.empty() ? why : name + ": " + why);
    Exit(kTerminalTooSmallStatus);
  }
  taken_over_ = true;
}

ScreenState Machine::Screen() const {
  using namespace bda;
  ScreenState s;
  uint16_t segment = DisplaySegment();
  // The cells and the cursor both come from page 0, whatever kActivePage holds.
  s.cells = memory_.Video(segment).first(kPageBytes);
  s.cursor_col = memory_.Read8(kSegment, kCursorPos);
  s.cursor_row = memory_.Read8(kSegment, kCursorPos + 1);
  uint16_t shape = memory_.Read16(kSegment, kCursorShape);
  s.cursor_start = static_cast<uint8_t>(shape >> 8);
  s.cursor_end = static_cast<uint8_t>(shape);
  s.cursor_visible = (s.cursor_start & 0x20) == 0;  // int 10h 01h: bit 5 of CH hides it
  s.cursor_start &= 0x1F;
  s.monochrome = segment == kMonoSegment;
  return s;
}

void Machine::Present() {
  if (memory_.video_written()) TakeOver();
  if (taken_over_) host_.Present(Screen());
}

void Machine::ConsoleWrite(std::string_view cp437) {
  // Earlier direct screen writes take effect first, so this text joins them on the screen instead
  // of going to the line terminal.
  if (memory_.video_written()) TakeOver();
  if (!taken_over_) {
    host_.WriteConsole(cp437);
    return;
  }
  for (char c : cp437) bios::WriteTeletype(static_cast<uint8_t>(c));
  Present();
}

void Machine::Exit(uint8_t code) {
  throw ProgramExit{code};
}

}  // namespace pc
