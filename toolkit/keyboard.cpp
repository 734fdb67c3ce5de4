// SPDX-License-Identifier: MIT
#include "toolkit/keyboard.h"

#include <optional>

#include "pc/bios/keyboard.h"
#include "pc/bios/timer.h"
#include "pc/hw/bda.h"
#include "pc/hw/cpu.h"
#include "pc/machine.h"

namespace packdesk {

namespace {

constexpr int kBufferKeys = 15;            // 16 slots, one always kept free by the BIOS
constexpr int16_t kCtrlBreakScan = 0x46;   // scan code given for the BIOS's Ctrl-Break word 0
constexpr uint8_t kExtendedMarker = 0xE0;  // character of the enhanced keyboard's extra keys
constexpr uint32_t kTicksPerSecond = 18;   // plus one tick every 5 seconds: 18.2 a second
constexpr uint16_t kSecondsPerExtraTick = 5;
constexpr int kEquipVideoShift = 4;  // equipment word bits 4-5: initial video mode

// The key words a text stands for: a byte other than 0 is a character with scan code 0; a 0 byte
// and the byte after it are one key with character 0 and that byte as the scan code. Gives the
// number of keys, or nothing for a text that does not fit the buffer or ends in a lone 0 byte.
std::optional<int> CountKeys(const std::string& text) {
  int keys = 0;
  for (size_t i = 0; i < text.size(); ++i, ++keys) {
    if (text[i] != 0) continue;
    if (i + 1 == text.size()) return std::nullopt;
    ++i;
  }
  if (keys > kBufferKeys) return std::nullopt;
  return keys;
}

uint32_t ReadTicks() {
  return pc::bios::ReadTickCount().ticks;
}

}  // namespace

void StuffKeys(std::string& text) {
  if (text.empty()) return;
  std::optional<int> keys = CountKeys(text);
  if (!keys) return;
  pc::Memory& memory = pc::Machine::Current().memory();
  using namespace pc::bda;
  pc::Cli();
  memory.Write16(kSegment, kKeyHead, kKeyBuffer);
  memory.Write16(kSegment, kKeyTail, static_cast<uint16_t>(kKeyBuffer + 2 * *keys));
  auto slot = kKeyBuffer;
  for (size_t i = 0; i < text.size(); ++i, slot = static_cast<uint16_t>(slot + 2)) {
    auto byte = static_cast<uint8_t>(text[i]);
    uint16_t word = byte;
    if (byte == 0) word = static_cast<uint16_t>(static_cast<uint8_t>(text[++i]) << 8);
    memory.Write16(kSegment, slot, word);
  }
  pc::Sti();
}

void PollKey(int16_t& shift, int16_t& scan, int16_t& character) {
  pc::Memory& memory = pc::Machine::Current().memory();
  using namespace pc::bda;
  bool enhanced = (memory.Read8(kSegment, kKeyboardStatus) & kEnhancedKeyboard) != 0 &&
                  memory.Read8(kSegment, kAltKeypad) == 0;
  std::optional<uint16_t> key = enhanced ? pc::bios::PeekKeyEnhanced() : pc::bios::PeekKey();
  if (!key) {
    shift = scan = character = 0;
    return;
  }
  if (*key == pc::bios::kKeyCtrlBreak) {
    scan = kCtrlBreakScan;
    character = 0;
  } else {
    scan = static_cast<int16_t>(*key >> 8);
    auto low = static_cast<uint8_t>(*key);
    character = low == kExtendedMarker ? 0 : low;
  }
  shift = pc::bios::ShiftFlags();
  if (enhanced) {
    pc::bios::ReadKeyEnhanced();
  } else {
    pc::bios::ReadKey();
  }
}

void Pause(uint16_t& seconds) {
  uint32_t wait = kTicksPerSecond * seconds + seconds / kSecondsPerExtraTick;
  uint32_t elapsed = 0;
  uint32_t last = ReadTicks();
  while (elapsed < wait) {
    uint32_t now = ReadTicks();
    // The count starts again from 0 at midnight: the ticks before and after it add up.
    elapsed += now >= last ? now - last : now + pc::bda::kTicksPerDay - last;
    last = now;
  }
}

void VideoMode(int16_t& mode) {
  uint16_t equipment =
      pc::Machine::Current().memory().Read16(pc::bda::kSegment, pc::bda::kEquipment);
  mode = static_cast<int16_t>((equipment & pc::bda::kEquipVideoMask) >> kEquipVideoShift);
}

}  // namespace packdesk
