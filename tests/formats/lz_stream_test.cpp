// SPDX-License-Identifier: MIT
// Bit stream: exact bit and byte order against hand-made streams, round trips over every parse,
// the in-place margin, and the decoder's refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "formats/format_error.h"
#include "formats/lz_stream.h"
#include "tests/tools/lzformat/synthetic_program.h"
#include "tools/lzformat/lz_parse.h"

namespace formats {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Text(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

// A stream written by hand: flags low bit first; the second flag word stands where the 16th bit
// of the first is taken, between a token's flag bits and its bytes.
//   bits 1-3    1 1 1        literals a b c
//   bits 4-7    0 0 0 1      short match, length 3, distance 3 (byte FDh)
//   bits 8-12   1 1 1 1 1    literals d e f g h
//   bits 13-14  0 1          far match, word FFF8h | 7: distance 8, length 9
//   bits 15-16  0 1          long match, word FFFFh & F8FFh, count 19: distance 1, length 20;
//                            its word follows the second flag word
//   bits 17-18  0 1          end marker
const std::vector<uint8_t> kHandStream = {
    0xC7, 0xAF,                               // flags 1-16
    'a',  'b',  'c',  0xFD,                   // literals, short match
    'd',  'e',  'f',  'g',  'h', 0xF8, 0xFF,  // far match
    0x02, 0x00,                               // flags 17-32
    0xFF, 0xF8, 19,                           // long match
    0x00, 0x00, 0x00,                         // end marker
};
const std::string kHandText = "abcabcdefghabcdefgha" + std::string(20, 'a');
const std::vector<Token> kHandTokens = {{1, 0}, {1, 0}, {1, 0}, {3, 3}, {1, 0}, {1, 0},
                                        {1, 0}, {1, 0}, {1, 0}, {9, 8}, {20, 1}};

TEST(StreamTest, DecodesHandMadeStream) {
  const DecodedStream d = DecodeStream(kHandStream, 1000);
  EXPECT_EQ(std::string(d.data.begin(), d.data.end()), kHandText);
  EXPECT_EQ(d.stream_bytes, kHandStream.size());
}

TEST(StreamTest, EncodesTheHandMadeStream) {
  EXPECT_EQ(EncodeStream(Text(kHandText), kHandTokens), kHandStream);
}

TEST(StreamTest, TokenFormsAtTheirLimits) {
  // Each case: data and a parse that forces one form at its limit.
  struct Case {
    const char* name;
    Bytes data;
    std::vector<Token> tokens;
    uint32_t bits;
  };
  Bytes near256(258, 'x');
  near256[0] = 'a';
  near256[1] = 'b';
  near256[256] = 'a';
  near256[257] = 'b';
  Bytes far8192(8194, 'y');
  far8192[0] = 'p';
  far8192[1] = 'q';
  far8192[2] = 'r';
  far8192[8192] = 'p';
  far8192[8193] = 'q';
  far8192.push_back('r');
  std::vector<Token> near_tokens(256, Token{});
  near_tokens.push_back({2, 256});
  std::vector<Token> far_tokens(8192, Token{});
  far_tokens.push_back({3, 8192});
  const std::vector<Case> cases = {
      {"short form, distance 256", near256, near_tokens, 256 * kLiteralBits + kShortMatchBits},
      {"far form, distance 8192", far8192, far_tokens, 8192 * kLiteralBits + kFarMatchBits},
      {"long form, length 256", Bytes(257, 'z'), {{1, 0}, {256, 1}}, kLiteralBits + kLongMatchBits},
      {"far form, length 9", Bytes(10, 'z'), {{1, 0}, {9, 1}}, kLiteralBits + kFarMatchBits},
      {"long form, length 10", Bytes(11, 'z'), {{1, 0}, {10, 1}}, kLiteralBits + kLongMatchBits},
      {"short form, length 5", Bytes(6, 'z'), {{1, 0}, {5, 1}}, kLiteralBits + kShortMatchBits},
      {"far form for length 6 near", Bytes(7, 'z'), {{1, 0}, {6, 1}}, kLiteralBits + kFarMatchBits},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lzformat::ParseBits(c.tokens), c.bits);
    const Bytes stream = EncodeStream(c.data, c.tokens);
    EXPECT_EQ(DecodeStream(stream, c.data.size()).data, c.data);
  }
}

struct Sample {
  const char* name;
  Bytes data;
};

std::vector<Sample> Samples() {
  Bytes periodic;
  for (int i = 0; i < 30000; ++i)
    periodic.push_back(static_cast<uint8_t>("0123456789abcdefghijklmnopq"[i % 27]));
  Bytes mixed =
      lzformat::test::RandomBytes(90000, 7);  // more than 64 KiB of stream: SI renormalises
  mixed.resize(200000, 0);                    // then a long zero run: DI renormalises
  Bytes far_repeats = lzformat::test::RandomBytes(6000, 3);
  far_repeats.insert(far_repeats.end(), far_repeats.begin(), far_repeats.begin() + 6000);
  return {
      {"empty", {}},
      {"one byte", {0x42}},
      {"two equal bytes", {7, 7}},
      {"text", Text("the file is not found; the file is not open; the disk is full; the end")},
      {"zeros", Bytes(100000, 0)},
      {"periodic", periodic},
      {"random then zeros", mixed},
      {"repeats 6000 back", far_repeats},
      {"synthetic program", lzformat::test::SyntheticProgram(150000, 5).image},
  };
}

TEST(StreamTest, RoundTripsEveryParse) {
  const lzformat::ParseOptions parses[] = {{lzformat::ParseMode::kGreedy, 64},
                                           lzformat::kShippedParse,
                                           {lzformat::ParseMode::kOptimal, 0}};
  for (const Sample& s : Samples()) {
    for (const lzformat::ParseOptions& p : parses) {
      SCOPED_TRACE(std::string(s.name) +
                   (p.mode == lzformat::ParseMode::kGreedy ? " greedy" : " optimal") + " chain " +
                   std::to_string(p.chain_limit));
      const std::vector<Token> tokens = lzformat::Parse(s.data, p);
      size_t covered = 0;
      for (const Token& t : tokens) covered += t.length;
      ASSERT_EQ(covered, s.data.size());
      const Bytes stream = EncodeStream(s.data, tokens);
      const DecodedStream d = DecodeStream(stream, s.data.size());
      EXPECT_EQ(d.data, s.data);
      EXPECT_EQ(d.stream_bytes, stream.size());
    }
  }
}

// Unpacks `stream` the way the decompressor does: in one buffer, the stream `shift` bytes above
// the output, reading flag words, bytes and match sources from that buffer. Returns the output,
// or nothing when a write lands on a stream byte that has not been read yet.
std::optional<Bytes> UnpackInPlace(const Bytes& stream, size_t output_size, size_t shift) {
  Bytes mem(std::max(shift + stream.size(), output_size) + kMaxMatch, 0);
  std::copy(stream.begin(), stream.end(), mem.begin() + static_cast<std::ptrdiff_t>(shift));
  size_t in = shift;
  size_t out = 0;
  bool clobbered = false;
  const auto byte = [&] { return mem[in++]; };
  const auto put = [&](uint8_t b) {
    if (out >= in && out < shift + stream.size()) clobbered = true;
    mem[out++] = b;
  };
  uint16_t flags = static_cast<uint16_t>(byte() | (byte() << 8));
  int count = 16;
  const auto bit = [&] {
    const bool b = (flags & 1) != 0;
    flags = static_cast<uint16_t>(flags >> 1);
    if (--count == 0) {
      flags = static_cast<uint16_t>(byte() | (byte() << 8));
      count = 16;
    }
    return b;
  };
  for (;;) {
    if (bit()) {
      put(byte());
      continue;
    }
    size_t length = 0;
    size_t distance = 0;
    if (!bit()) {
      length = (bit() ? 2 : 0) + (bit() ? 1 : 0) + 2;
      distance = 256 - byte();
    } else {
      const uint8_t lo = byte();
      const uint8_t hi = byte();
      distance = 0x2000 - (lo | ((hi & 0xF8u) << 5));
      length = (hi & 7u) + 2;
      if (length == 2) {
        const uint8_t n = byte();
        if (n == 0) break;
        if (n == 1) continue;
        length = n + 1u;
      }
    }
    for (size_t i = 0; i < length; ++i) put(mem[out - distance]);
  }
  if (clobbered || out != output_size) return std::nullopt;
  return Bytes(mem.begin(), mem.begin() + static_cast<std::ptrdiff_t>(out));
}

TEST(StreamTest, InPlaceMarginIsTheSmallestSafeShift) {
  Bytes zeros_then_noise(30000, 0);
  const Bytes noise = lzformat::test::RandomBytes(20000, 11);
  zeros_then_noise.insert(zeros_then_noise.end(), noise.begin(), noise.end());
  for (const Sample& s :
       {Sample{"zeros then noise", zeros_then_noise}, Sample{"text", Text(kHandText)},
        Sample{"program", lzformat::test::SyntheticProgram(40000, 2).image}}) {
    SCOPED_TRACE(s.name);
    const Bytes stream = EncodeStream(s.data, lzformat::Parse(s.data, lzformat::kShippedParse));
    const size_t margin = DecodeStream(stream, s.data.size()).in_place_margin;
    ASSERT_GT(margin, 0u);
    EXPECT_EQ(UnpackInPlace(stream, s.data.size(), margin), s.data);
    EXPECT_EQ(UnpackInPlace(stream, s.data.size(), margin - 1), std::nullopt);
  }
  // Noise alone reads ahead of its writes: it needs no margin.
  EXPECT_EQ(DecodeStream(EncodeStream(noise, lzformat::Parse(noise, lzformat::kShippedParse)),
                         noise.size())
                .in_place_margin,
            0u);
}

TEST(StreamTest, DecoderRefusesBrokenStreams) {
  const Bytes data = Text("abcabcabcabcabcabcabc");
  const Bytes good = EncodeStream(data, lzformat::Parse(data, lzformat::kShippedParse));
  struct Case {
    const char* name;
    Bytes stream;
    size_t max_output;
    Problem problem;
  };
  const std::vector<Case> cases = {
      {"empty", {}, 100, Problem::kStreamOverrun},
      {"flag word only", {0xFF}, 100, Problem::kStreamOverrun},
      {"cut before the end marker", Bytes(good.begin(), good.end() - 1), 100,
       Problem::kStreamOverrun},
      {"output limit below the image", good, data.size() - 1, Problem::kImageOverrun},
      {"match before the start", {0x00, 0x00, 0xFF}, 100, Problem::kBadDistance},
      {"far match before the start", {0x02, 0x00, 0xF0, 0xFF}, 100, Problem::kBadDistance},
      {"literals only, never ending", Bytes(40, 0xFF), 1000, Problem::kStreamOverrun},
      {"renormalise markers only", {0xAA, 0xAA, 0, 0, 1, 0, 0, 1}, 1000, Problem::kStreamOverrun},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      DecodeStream(c.stream, c.max_output);
      ADD_FAILURE() << "accepted";
    } catch (const FormatError& e) {
      EXPECT_EQ(e.problem(), c.problem) << e.what();
    }
  }
}

}  // namespace
}  // namespace formats
