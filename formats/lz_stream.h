// SPDX-License-Identifier: MIT
// The LZ bit stream of LZEXE-compressed programs: tokens to bytes and back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace formats {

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

// One step of a parse: a literal (length 1, distance 0) or a match of `length` bytes that
// starts `distance` bytes back.
struct Token {
  uint32_t length = 1;
  uint32_t distance = 0;
};

// Size in bits that `token` takes in the stream, flag bits included.
uint32_t TokenBits(const Token& token);

// Writes `tokens`, which must cover `data` exactly, as a stream that ends with an end marker.
// Pointer-renormalising markers are put in so that the decompressor's 16-bit offsets never
// wrap (see tools/lzformat/stub.asm).
std::vector<uint8_t> EncodeStream(std::span<const uint8_t> data, std::span<const Token> tokens);

struct DecodedStream {
  std::vector<uint8_t> data;
  size_t stream_bytes = 0;  // bytes of the stream up to and including the end marker
  // Smallest distance by which the stream can lie above its output when it is unpacked in
  // place, so that no write overtakes a byte still to be read.
  size_t in_place_margin = 0;
};

// Decodes a stream. Throws FormatError: kStreamOverrun when it runs past `stream`,
// kImageOverrun when it would produce more than `max_output` bytes, kBadDistance when a match
// reaches back before the start.
DecodedStream DecodeStream(std::span<const uint8_t> stream, size_t max_output);

}  // namespace formats
