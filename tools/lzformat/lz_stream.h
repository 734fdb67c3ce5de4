// SPDX-License-Identifier: MIT
// The LZ bit stream of LZEXE-compressed programs: tokens to bytes and back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lzformat {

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
// wrap (see stub.asm).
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

}  // namespace lzformat
