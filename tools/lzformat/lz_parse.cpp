// SPDX-License-Identifier: MIT
// Match finding over hash chains, and the greedy and bit-optimal parses built on it.
#include "tools/lzformat/lz_parse.h"

#include <algorithm>
#include <limits>

#include "tools/lzformat/lz_format.h"

namespace lzformat {
namespace {

// The best matches that start at one position: the longest within the one-byte distance of the
// short form, and the longest within the whole window. Lengths are 0 when there is none.
struct Matches {
  uint16_t near_length = 0;
  uint16_t near_distance = 0;
  uint16_t far_length = 0;
  uint16_t far_distance = 0;
};

constexpr uint32_t kHashBits = 16;
constexpr int32_t kNone = -1;

// Mixes three bytes into the top 16 bits of a product that wraps modulo 2^32. Different triples
// can share a value, so a chain only proposes candidates and FindMatches compares the bytes
// themselves.
uint32_t Hash3(const uint8_t* p) {
  const uint32_t key = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  return (key * 2654435761u) >> (32 - kHashBits);
}

// `limit` keeps both reads inside the data. The two ranges may overlap: at distance 1 a run of
// equal bytes matches itself, which is how a match can be longer than its distance.
uint32_t CommonLength(const uint8_t* a, const uint8_t* b, uint32_t limit) {
  uint32_t n = 0;
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

// Fills one entry per position in a single forward pass. Two-byte matches come from last_pair,
// longer ones from the hash chains: head holds the newest position of each hash and prev links
// every position to the one before it.
std::vector<Matches> FindMatches(std::span<const uint8_t> data, uint32_t chain_limit) {
  const size_t n = data.size();
  std::vector<Matches> found(n);
  std::vector<int32_t> head(size_t{1} << kHashBits, kNone);
  std::vector<int32_t> prev(n, kNone);
  // Indexed by the two bytes themselves, so a hit needs no comparison. Only the latest position is
  // kept, as it is the nearest and a pair is useful only within the near window.
  std::vector<int32_t> last_pair(size_t{1} << 16, kNone);
  const uint8_t* d = data.data();

  for (size_t pos = 0; pos < n; ++pos) {
    const size_t left = n - pos;
    Matches& m = found[pos];
    if (left >= kMinMatch) {
      const uint32_t pair = (uint32_t{d[pos]} << 8) | d[pos + 1];
      const int32_t q = last_pair[pair];
      if (q != kNone && pos - q <= kNearWindow) {
        m.near_length = kMinMatch;
        m.near_distance = static_cast<uint16_t>(pos - q);
      }
      last_pair[pair] = static_cast<int32_t>(pos);
    }
    // Hash3 reads three bytes, so the last two positions neither search the chains nor enter them.
    if (left < 3) continue;

    const uint32_t limit = static_cast<uint32_t>(std::min<size_t>(left, kMaxMatch));
    const uint32_t h = Hash3(d + pos);
    uint32_t visited = 0;
    for (int32_t cand = head[h]; cand != kNone; cand = prev[cand]) {
      const size_t distance = pos - cand;
      // Chains run from newest to oldest, so once one candidate is too far all later ones are too.
      // With a chain_limit of 64, 64 candidates are compared and the 65th ends the search.
      if (distance > kFarWindow || (chain_limit != 0 && visited++ == chain_limit)) break;
      const uint32_t len = CommonLength(d + pos, d + cand, limit);
      if (len < 3) continue;
      if (distance <= kNearWindow && len > m.near_length) {
        m.near_length = static_cast<uint16_t>(len);
        m.near_distance = static_cast<uint16_t>(distance);
      }
      // Only a strictly longer match replaces the one held, so among equal lengths the nearest
      // distance stays.
      if (len > m.far_length) {
        m.far_length = static_cast<uint16_t>(len);
        m.far_distance = static_cast<uint16_t>(distance);
        if (len == limit) break;
      }
    }
    // The position is linked in only after its own search; otherwise it would find itself at
    // distance 0.
    prev[pos] = head[h];
    head[h] = static_cast<int32_t>(pos);
  }
  return found;
}

// The token of `length` bytes at a position with matches `m`, at the cheapest distance.
Token MatchToken(const Matches& m, uint32_t length) {
  // Any shorter length is a prefix of the match found, so the near distance serves every length up
  // to near_length.
  if (length <= m.near_length) return {length, m.near_distance};
  return {length, m.far_distance};
}

std::vector<Token> GreedyParse(const std::vector<Matches>& found) {
  std::vector<Token> tokens;
  for (size_t pos = 0; pos < found.size();) {
    const Matches& m = found[pos];
    // The default Token is a literal of length 1, so the walk always advances, even where nothing
    // matches.
    const uint32_t length = std::max(m.far_length, m.near_length);
    const Token t = length >= kMinMatch ? MatchToken(m, length) : Token{};
    tokens.push_back(t);
    pos += t.length;
  }
  return tokens;
}

std::vector<Token> OptimalParse(const std::vector<Matches>& found) {
  const size_t n = found.size();
  // cost[pos]: fewest bits for data[pos..n); choice[pos]: the length of the first token.
  std::vector<uint64_t> cost(n + 1, 0);
  std::vector<uint16_t> choice(n, 1);
  // Runs backwards because the cost at a position needs the costs of all positions behind it.
  // cost[n] is 0, and no match reaches past n because FindMatches caps lengths at the bytes left.
  for (size_t pos = n; pos-- > 0;) {
    const Matches& m = found[pos];
    // The literal is the starting point, and `consider` replaces it only for strictly fewer bits,
    // so a tie keeps the earlier, shorter choice.
    uint64_t best = kLiteralBits + cost[pos + 1];
    uint32_t best_length = 1;
    const auto consider = [&](uint32_t from, uint32_t to, uint32_t bits) {
      for (uint32_t len = from; len <= to; ++len) {
        const uint64_t c = bits + cost[pos + len];
        if (c < best) {
          best = c;
          best_length = len;
        }
      }
    };
    // Lengths are tried in bands by the form that encodes them. An absent match has length 0,
    // which makes its band empty (from > to), so it needs no test of its own.
    const uint32_t short_top = std::min<uint32_t>(m.near_length, kMaxShortLength);
    consider(kMinMatch, short_top, kShortMatchBits);
    // Starts above the lengths already tried in the short form, and at 3 at least, since two-byte
    // matches exist only in the near window. Near matches too long for the short form are covered
    // as well, because far_length is then at least near_length.
    consider(std::max<uint32_t>(3, short_top + 1),
             std::min<uint32_t>(m.far_length, kMaxInlineLength), kFarMatchBits);
    consider(kMaxInlineLength + 1, m.far_length, kLongMatchBits);
    cost[pos] = best;
    choice[pos] = static_cast<uint16_t>(best_length);
  }
  std::vector<Token> tokens;
  // The costs are settled, so a forward walk along the chosen lengths picks out the tokens;
  // choices at positions it jumps over are ignored.
  for (size_t pos = 0; pos < n; pos += choice[pos]) {
    tokens.push_back(choice[pos] == 1 ? Token{} : MatchToken(found[pos], choice[pos]));
  }
  return tokens;
}

}  // namespace

// Both parses work from the same match table, so chain_limit affects either mode: optimal means
// fewest bits among the matches found, not among all that exist.
std::vector<Token> Parse(std::span<const uint8_t> data, const ParseOptions& options) {
  const std::vector<Matches> found = FindMatches(data, options.chain_limit);
  return options.mode == ParseMode::kGreedy ? GreedyParse(found) : OptimalParse(found);
}

uint64_t ParseBits(std::span<const Token> tokens) {
  uint64_t bits = 0;
  for (const Token& t : tokens) bits += TokenBits(t);
  return bits;
}

}  // namespace lzformat
