// SPDX-License-Identifier: MIT
#include "pc/bios/keyboard.h"

#include "pc/hw/bda.h"
#include "pc/machine.h"

namespace pc::bios {

namespace {

// Serves key reads from the ring buffer in the BIOS data area and puts typed keys into it. Readers
// take words at the head, StoreKey adds them at the tail, and equal offsets mean an empty buffer.
// Reads and peeks share one path through Peek; the standard calls then convert the word, the
// enhanced ones hand it over unchanged.
constexpr int kPollWaitMs = 5;  // an empty poll lets the host wait this long for a key
constexpr uint8_t kExtendedMarker = 0xE0;

Memory& Mem() {
  return Machine::Current().memory();
}

uint16_t NextSlot(uint16_t offset) {
  offset = static_cast<uint16_t>(offset + 2);
  return offset >= bda::kKeyBufferEnd ? bda::kKeyBuffer : offset;
}

std::optional<uint16_t> Waiting() {
  uint16_t head = Mem().Read16(bda::kSegment, bda::kKeyHead);
  if (head == Mem().Read16(bda::kSegment, bda::kKeyTail)) return std::nullopt;
  return Mem().Read16(bda::kSegment, head);
}

void RemoveWaiting() {
  uint16_t head = Mem().Read16(bda::kSegment, bda::kKeyHead);
  Mem().Write16(bda::kSegment, bda::kKeyHead, NextSlot(head));
}

// Looks twice: at once, then after a Present and a short host wait, so a program polling in a loop
// does not spin at full speed.
std::optional<uint16_t> Peek() {
  Machine& m = Machine::Current();
  m.Housekeeping();
  if (auto key = Waiting()) return key;
  m.Present();
  m.Housekeeping(kPollWaitMs);
  return Waiting();
}

uint16_t Read() {
  Machine& m = Machine::Current();
  for (;;) {
    if (auto key = Peek()) {
      RemoveWaiting();
      return *key;
    }
    m.Housekeeping(50);
  }
}

// The standard services hand the enhanced keyboard's grey keys over as ordinary extended keys.
uint16_t Standard(uint16_t word) {
  // So 0x48E0 becomes 0x4800, while 0x00E0, with nothing in its high byte, stays a plain
  // character.
  return (word & 0xFF) == kExtendedMarker && (word >> 8) != 0 ? word & 0xFF00 : word;
}

}  // namespace

uint16_t ReadKey() {
  return Standard(Read());
}
uint16_t ReadKeyEnhanced() {
  return Read();
}

std::optional<uint16_t> PeekKey() {
  auto key = Peek();
  if (key) return Standard(*key);
  return key;
}

std::optional<uint16_t> PeekKeyEnhanced() {
  return Peek();
}

uint8_t ShiftFlags() {
  Machine::Current().Housekeeping();
  return Mem().Read8(bda::kSegment, bda::kShiftFlags);
}

bool StoreKey(const KeyStroke& key) {
  Machine& m = Machine::Current();
  m.memory().Write8(bda::kSegment, bda::kShiftFlags, key.shift);
  // Noted before the test for a full buffer, so a break gets through even when its key is dropped.
  if (key.word == kKeyCtrlBreak || (key.word & 0xFF) == kCtrlC) m.break_pending = true;
  uint16_t tail = Mem().Read16(bda::kSegment, bda::kKeyTail);
  uint16_t next = NextSlot(tail);
  // One slot always stays free: filling it would make tail equal head, which reads as empty.
  if (next == Mem().Read16(bda::kSegment, bda::kKeyHead)) {
    m.host().Bell();
    return false;
  }
  Mem().Write16(bda::kSegment, tail, key.word);
  Mem().Write16(bda::kSegment, bda::kKeyTail, next);
  return true;
}

}  // namespace pc::bios
