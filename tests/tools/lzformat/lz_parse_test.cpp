// SPDX-License-Identifier: MIT
// Parser: the optimal parse against an exhaustive search of every (length, distance) choice,
// and the order greedy >= shipped >= reference on program-like data.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

#include "synthetic_program.h"
#include "tools/lzformat/lz_format.h"
#include "tools/lzformat/lz_parse.h"

namespace lzformat {
namespace {

using Bytes = std::vector<uint8_t>;

// Fewest bits for `data`, trying every match at every distance the format allows.
uint64_t ExhaustiveBits(const Bytes& data) {
  // Works from the end of the data to its start: best[pos] is the fewest bits for the bytes from
  // pos on, so the tail behind each match is already priced when it is looked up. The tests hold
  // the optimal parse to this figure on small inputs, and compare parses only with each other on
  // large ones.
  const size_t n = data.size();
  std::vector<uint64_t> best(n + 1, std::numeric_limits<uint64_t>::max());
  best[n] = 0;
  for (size_t pos = n; pos-- > 0;) {
    // A literal is possible at every position, so the entry is finite before any match competes
    // with it.
    best[pos] = kLiteralBits + best[pos + 1];
    for (size_t dist = 1; dist <= std::min<size_t>(pos, kFarWindow); ++dist) {
      // The first byte that differs rules out all longer matches at this distance. The source may
      // overlap the bytes being matched: distance 1 repeats the previous byte.
      for (size_t len = 1; len <= kMaxMatch && pos + len <= n; ++len) {
        if (data[pos + len - 1] != data[pos + len - 1 - dist]) break;
        if (len < kMinMatch) continue;
        // Goes on instead of stopping, because a match one byte longer may be allowed at this far
        // distance.
        if (len == kMinMatch && dist > kNearWindow) continue;
        const uint64_t bits = TokenBits({static_cast<uint32_t>(len), static_cast<uint32_t>(dist)});
        best[pos] = std::min(best[pos], bits + best[pos + len]);
      }
    }
  }
  return best[0];
}

Bytes SmallAlphabet(size_t n, uint32_t seed, uint8_t letters) {
  Bytes out = test::RandomBytes(n, seed);
  for (uint8_t& b : out) b = static_cast<uint8_t>('a' + b % letters);
  return out;
}

TEST(ParseTest, OptimalParseMatchesExhaustiveSearch) {
  struct Case {
    std::string name;
    Bytes data;
  };
  Bytes runs;
  // Gives A, BB, CCC, AAAA and so on. Neighbouring runs differ in letter, so they never merge, and
  // the pattern repeats after 21 runs, or 84 bytes.
  for (int i = 0; i < 40; ++i)
    runs.insert(runs.end(), static_cast<size_t>(i % 7 + 1), static_cast<uint8_t>('A' + i % 3));
  const Bytes program = test::SyntheticProgram(1500, 9).image;
  std::vector<Case> cases = {
      {"two letters", SmallAlphabet(600, 1, 2)},
      {"four letters", SmallAlphabet(800, 2, 4)},
      {"sixteen letters", SmallAlphabet(900, 3, 16)},
      {"short runs", runs},
      {"zeros", Bytes(700, 0)},
      {"program", program},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Token> tokens = Parse(c.data, {ParseMode::kOptimal, 0});
    // Compares costs and not tokens, since different parses can tie. The decoding below is needed
    // too: a cheap parse of the wrong bytes would pass this line.
    EXPECT_EQ(ParseBits(tokens), ExhaustiveBits(c.data));
    EXPECT_EQ(DecodeStream(EncodeStream(c.data, tokens), c.data.size()).data, c.data);
  }
}

TEST(ParseTest, ShippedParseBetweenGreedyAndReference) {
  for (const uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    const Bytes image = test::SyntheticProgram(120000, seed).image;
    const auto size = [&](const ParseOptions& p) {
      return EncodeStream(image, Parse(image, p)).size();
    };
    // Greedy gets the shipped chain limit, so the two differ in how they choose among candidates
    // and not in how many they look at.
    const size_t greedy = size({ParseMode::kGreedy, kShippedParse.chain_limit});
    const size_t shipped = size(kShippedParse);
    const size_t reference = size({ParseMode::kOptimal, 0});
    EXPECT_LE(shipped, greedy);
    EXPECT_LE(reference, shipped);
    // Allows 2 per cent over the reference: 51000 bytes where the reference takes 50000.
    EXPECT_LE(static_cast<double>(shipped), 1.02 * static_cast<double>(reference));
  }
}

}  // namespace
}  // namespace lzformat
