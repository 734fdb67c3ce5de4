// SPDX-License-Identifier: MIT
// Choosing the tokens that cover a load image.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tools/lzformat/lz_format.h"

namespace lzformat {

enum class ParseMode {
  kGreedy,   // always the longest match at hand
  kOptimal,  // fewest bits over the whole image, by dynamic programming over the matches
};

struct ParseOptions {
  ParseMode mode = ParseMode::kOptimal;
  // Candidates examined per position by the match finder; 0 examines all within the window.
  uint32_t chain_limit = 64;
};

// The parse that LZEXE ships.
inline constexpr ParseOptions kShippedParse{};

std::vector<Token> Parse(std::span<const uint8_t> data, const ParseOptions& options);

// Bits that `tokens` take in the stream, markers left aside.
uint64_t ParseBits(std::span<const Token> tokens);

}  // namespace lzformat
