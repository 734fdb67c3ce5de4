// SPDX-License-Identifier: MIT
#include "pc/hw/memory.h"

namespace pc {

namespace {
constexpr uint32_t kBdaLinear = 0x400;
constexpr uint32_t kMonoLinear = uint32_t{kMonoSegment} << 4;
constexpr uint32_t kColorLinear = uint32_t{kColorSegment} << 4;

uint32_t Linear(uint16_t segment, uint16_t offset) {
  // Several pairs can name one byte: 0040h:0017h and 0000h:0417h both give 417h. The sum is not
  // cut to 20 bits, so FFFFh:FFFFh gives 10FFEFh, which no backed range holds.
  return (uint32_t{segment} << 4) + offset;
}
}  // namespace

Memory::Memory() {
  // A blank text screen is spaces in light grey on black.
  for (auto* video : {&mono_, &color_}) {
    for (size_t i = 0; i < video->size(); i += 2) {
      (*video)[i] = ' ';
      (*video)[i + 1] = 0x07;
    }
  }
}

uint8_t* Memory::Locate(uint32_t linear) {
  if (linear >= kBdaLinear && linear < kBdaLinear + bda_.size()) return &bda_[linear - kBdaLinear];
  if (linear >= kMonoLinear && linear < kMonoLinear + kVideoBytes) {
    return &mono_[linear - kMonoLinear];
  }
  if (linear >= kColorLinear && linear < kColorLinear + kVideoBytes) {
    return &color_[linear - kColorLinear];
  }
  return nullptr;
}

const uint8_t* Memory::Locate(uint32_t linear) const {
  // The cast only shares the lookup; the result becomes const again on return.
  return const_cast<Memory*>(this)->Locate(linear);
}

uint8_t Memory::Read8(uint16_t segment, uint16_t offset) const {
  const uint8_t* p = Locate(Linear(segment, offset));
  return p ? *p : 0;
}

uint16_t Memory::Read16(uint16_t segment, uint16_t offset) const {
  // The offset wraps within its segment, so a word at FFFFh takes its high byte from offset 0 of
  // the same segment.
  return static_cast<uint16_t>(Read8(segment, offset) |
                               Read8(segment, static_cast<uint16_t>(offset + 1)) << 8);
}

void Memory::Write8(uint16_t segment, uint16_t offset, uint8_t value) {
  uint32_t linear = Linear(segment, offset);
  uint8_t* p = Locate(linear);
  if (!p) return;
  *p = value;
  // An address that gets here is backed, and the BIOS data area lies below B0000h, so one
  // comparison singles out video memory. The constructor's blank fill and writes through a Video()
  // span bypass this flag.
  if (linear >= kMonoLinear) video_written_ = true;
}

void Memory::Write16(uint16_t segment, uint16_t offset, uint16_t value) {
  Write8(segment, offset, static_cast<uint8_t>(value));
  Write8(segment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
}

std::span<uint8_t> Memory::Video(uint16_t segment) {
  // Every segment other than kMonoSegment yields the colour memory.
  return segment == kMonoSegment ? std::span<uint8_t>(mono_) : std::span<uint8_t>(color_);
}

std::span<const uint8_t> Memory::Video(uint16_t segment) const {
  return segment == kMonoSegment ? std::span<const uint8_t>(mono_)
                                 : std::span<const uint8_t>(color_);
}

}  // namespace pc
