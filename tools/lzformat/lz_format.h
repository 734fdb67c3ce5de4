// SPDX-License-Identifier: MIT
// Byte layouts and limits of LZEXE-compressed programs, versions 0.90 and 0.91. The layout that
// identification shares (tags, decompressor segment, data block) is formats/lzexe.h's, here
// under the names the compressor and the decompressor use.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "formats/lzexe.h"

namespace lzformat {

// Signatures at header offset 1Ch, four characters each.
inline constexpr const char* kSignature090 = formats::kLzexeTag090.data();
inline constexpr const char* kSignature091 = formats::kLzexeTag091.data();

enum class LzVersion { k090, k091 };

// Bit stream limits.
inline constexpr uint32_t kMinMatch = 2;         // shortest match
inline constexpr uint32_t kMaxShortLength = 5;   // 00 form: two length bits
inline constexpr uint32_t kNearWindow = 256;     // 00 form: one distance byte
inline constexpr uint32_t kMaxInlineLength = 9;  // 01 form: three length bits
inline constexpr uint32_t kFarWindow = 0x2000;   // 01 form: 13 distance bits
inline constexpr uint32_t kMaxMatch = 256;       // 01 form with a count byte (count + 1)
inline constexpr uint8_t kCountEnd = 0;          // count byte: end of the stream
inline constexpr uint8_t kCountSegment = 1;      // count byte: renormalise the pointers

// Size in bits of each token kind, flag bits included.
inline constexpr uint32_t kLiteralBits = 9;
inline constexpr uint32_t kShortMatchBits = 12;
inline constexpr uint32_t kFarMatchBits = 18;
inline constexpr uint32_t kLongMatchBits = 26;

// Decompressor segment (CS:0) layout.
inline constexpr uint16_t kEntryIp = formats::kLzexeEntryIp091;
inline constexpr uint16_t kEntryIp090 = formats::kLzexeEntryIp090;
inline constexpr uint16_t kRelocTable091 = formats::kLzexeRelocTable091;
inline constexpr uint16_t kRelocTable090 = formats::kLzexeRelocTable090;
inline constexpr uint16_t kRelocSkip = 0x0000;          // 0.91 word gap: advance kRelocSkipBytes
inline constexpr uint16_t kRelocEnd = 0x0001;           // 0.91 word gap: end of the table
inline constexpr uint32_t kRelocSkipBytes = 0xFFF0;     // 0.91: advance of one skip entry
inline constexpr uint32_t kRelocGroups090 = 16;         // 0.90: one group per 64 KiB
inline constexpr uint16_t kRelocGroupSegment = 0x1000;  // 0.90: segment step between groups
// Stored minalloc and maxalloc exceed the original by gap + decompressor paragraphs + this.
inline constexpr uint16_t kExtraAllocParas = 9;

// The data block at CS:0 of a 0.91 program, and the longer one of a 0.90 program.
using DataBlock = formats::LzexeDataBlock;
using DataBlock090 = formats::LzexeDataBlock090;

// What went wrong with a file; callers word their own messages from it.
enum class Problem {
  kNotExe,             // no "MZ" or "ZM"
  kHeaderTruncated,    // shorter than the fixed header
  kBadHeaderSizes,     // page count, last-page bytes or header size do not fit together
  kFileTruncated,      // the file ends before the size its header gives
  kRelocsPastFile,     // the relocation table runs past the end of the file
  kRelocOutsideImage,  // a relocation points outside the load image
  kRelocUnencodable,   // relocation at address 0 or twice at one address
  kTooLarge,           // does not fit the compressed layout
  kNotLzexe,           // no LZEXE signature
  kBadLayout,          // the decompressor segment lies outside the file
  kStreamOverrun,      // the bit stream runs past its data
  kImageOverrun,       // the bit stream writes past the image it may fill
  kBadDistance,        // a match reaches back before the image start
  kRelocTableOverrun,  // the relocation table never ends inside the file
  kTooManyRelocs,      // more relocations than an EXE header can count
};

class FormatError : public std::runtime_error {
 public:
  FormatError(Problem problem, const std::string& what)
      : std::runtime_error(what), problem_(problem) {}
  Problem problem() const { return problem_; }

 private:
  Problem problem_;
};

}  // namespace lzformat
