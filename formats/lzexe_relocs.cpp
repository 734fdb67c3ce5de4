// SPDX-License-Identifier: MIT
// Relocation table coders.
#include "formats/lzexe_relocs.h"

#include <limits>
#include <string>

#include "formats/format_error.h"

namespace formats {
namespace {

// The highest address a segment:offset pair of the 8086 reaches below the 1 MiB line.
constexpr uint32_t kMaxAddress = 0xFFFFF;
// Equals 65535, the largest value the 16-bit relocation count of an MZ header can hold.
constexpr size_t kMaxRelocations = std::numeric_limits<uint16_t>::max();

// Walks the table front to back. Both read methods go through the bounds test in Byte, so a word
// whose second byte is missing throws as well.
class TableReader {
 public:
  explicit TableReader(std::span<const uint8_t> table) : table_(table) {}
  uint8_t Byte() {
    if (pos_ >= table_.size()) {
      throw FormatError(Problem::kRelocTableOverrun,
                        "relocation table runs past the end of the file");
    }
    return table_[pos_++];
  }
  uint16_t Word() {
    // The low byte gets its own statement because C++ leaves the order of the operands of | open;
    // two Byte calls in one expression could swap the halves.
    const uint8_t lo = Byte();
    return static_cast<uint16_t>(lo | (Byte() << 8));
  }

 private:
  std::span<const uint8_t> table_;
  size_t pos_ = 0;
};

void Append(std::vector<MzRelocation>& out, MzRelocation r) {
  if (out.size() == kMaxRelocations) {
    throw FormatError(Problem::kTooManyRelocs, "more relocations than an EXE header can hold");
  }
  out.push_back(r);
}

[[noreturn]] void Beyond1MiB() {
  throw FormatError(Problem::kRelocOutsideImage, "relocation table reaches past 1 MiB");
}

void PutWord(std::vector<uint8_t>& out, uint16_t w) {
  out.push_back(static_cast<uint8_t>(w));
  out.push_back(static_cast<uint8_t>(w >> 8));
}

}  // namespace

std::vector<uint8_t> EncodeRelocs091(std::span<const uint32_t> sorted_addresses) {
  std::vector<uint8_t> out;
  uint32_t previous = 0;
  for (const uint32_t address : sorted_addresses) {
    // As previous starts at 0, this one test refuses address 0, a repeated address and a
    // descending one. The subtraction below therefore gives at least 1 and cannot wrap.
    if (address <= previous) {
      throw FormatError(Problem::kRelocUnencodable,
                        address == 0
                            ? "a relocation at image address 0 cannot be stored"
                            : "two relocations at image address " + std::to_string(address));
    }
    uint32_t gap = address - previous;
    // A word gap is added to an offset below 16, so it stays at most FFF0h.
    while (gap > kRelocSkipBytes) {
      // A gap of 10000h becomes one skip entry (00 00 00) and then the byte 10h. The loop stops at
      // FFF0h or less, so a non-zero gap is left for the relocation itself.
      out.push_back(0);
      PutWord(out, kRelocSkip);
      gap -= kRelocSkipBytes;
    }
    // Gaps up to FFh must take the byte form: as words, 0 and 1 would read as the skip and end
    // codes.
    if (gap <= 0xFF) {
      out.push_back(static_cast<uint8_t>(gap));
    } else {
      out.push_back(0);
      PutWord(out, static_cast<uint16_t>(gap));
    }
    previous = address;
  }
  out.push_back(0);
  PutWord(out, kRelocEnd);
  return out;
}

std::vector<MzRelocation> DecodeRelocs091(std::span<const uint8_t> table) {
  std::vector<MzRelocation> out;
  TableReader r(table);
  uint32_t address = 0;
  for (;;) {
    uint32_t gap = r.Byte();
    if (gap == 0) {
      const uint16_t word = r.Word();
      if (word == kRelocEnd) break;
      if (word == kRelocSkip) {
        address += kRelocSkipBytes;
        // Testing after each advance also keeps a long run of skips from wrapping the 32-bit
        // address.
        if (address > kMaxAddress) Beyond1MiB();
        continue;
      }
      gap = word;
    }
    address += gap;
    if (address > kMaxAddress) Beyond1MiB();
    // Address 12345h comes out as 1234h:0005h; the 1 MiB limit makes the segment fit 16 bits.
    Append(out, {static_cast<uint16_t>(address & 0xF), static_cast<uint16_t>(address >> 4)});
  }
  return out;
}

std::vector<MzRelocation> DecodeRelocs090(std::span<const uint8_t> table) {
  std::vector<MzRelocation> out;
  TableReader r(table);
  // There is no end code: sixteen counts are read, an empty group being a zero word. The last
  // segment is F000h.
  for (uint32_t group = 0; group < kRelocGroups090; ++group) {
    const uint16_t count = r.Word();
    for (uint16_t i = 0; i < count; ++i) {
      Append(out, {r.Word(), static_cast<uint16_t>(group * kRelocGroupSegment)});
    }
  }
  return out;
}

}  // namespace formats
