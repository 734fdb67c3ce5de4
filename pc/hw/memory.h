// SPDX-License-Identifier: MIT
// The emulated address space: the parts of the first megabyte the programs touch.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace pc {

inline constexpr uint16_t kMonoSegment = 0xB000;   // monochrome text video memory
inline constexpr uint16_t kColorSegment = 0xB800;  // colour text video memory
inline constexpr uint32_t kVideoBytes = 0x8000;    // 32 KiB behind each video segment
inline constexpr uint32_t kPageBytes = 4096;       // one 80x25 text page
inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;

// Byte and word access by segment and offset. Only the BIOS data area and the two text video
// memories are backed; every other address reads 0 and ignores writes.
class Memory {
 public:
  Memory();

  uint8_t Read8(uint16_t segment, uint16_t offset) const;
  uint16_t Read16(uint16_t segment, uint16_t offset) const;
  void Write8(uint16_t segment, uint16_t offset, uint8_t value);
  void Write16(uint16_t segment, uint16_t offset, uint16_t value);

  // The whole video memory behind a segment (kMonoSegment or kColorSegment).
  std::span<uint8_t> Video(uint16_t segment);
  std::span<const uint8_t> Video(uint16_t segment) const;

  // Set by every write into video memory; the display takes the terminal over on it.
  bool video_written() const { return video_written_; }

 private:
  uint8_t* Locate(uint32_t linear);
  const uint8_t* Locate(uint32_t linear) const;

  std::array<uint8_t, 0x100> bda_{};
  std::array<uint8_t, kVideoBytes> mono_{};
  std::array<uint8_t, kVideoBytes> color_{};
  bool video_written_ = false;
};

}  // namespace pc
