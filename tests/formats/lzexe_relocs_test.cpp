// SPDX-License-Identifier: MIT
// Relocation tables: the 0.91 gap coding byte for byte, round trips, and refusals of both
// decoders.
#include <gtest/gtest.h>

#include <string>

#include "formats/format_error.h"
#include "formats/lzexe_relocs.h"

namespace formats {
namespace {

using Bytes = std::vector<uint8_t>;

// Many segment and offset pairs name the same address, so the tests compare linear addresses and
// do not depend on how a decoder splits them.
std::vector<uint32_t> Linear(const std::vector<MzRelocation>& relocs) {
  std::vector<uint32_t> out;
  for (const auto& r : relocs) out.push_back(r.segment * 16u + r.offset);
  return out;
}

// A byte from 1 to 255 is the gap from the previous address, the first counted from 0. A zero byte
// announces a word: 0 skips FFF0h without an entry, 1 ends the table, and other values are gaps.
// No gap is lost to the two special words, as a gap of 1 fits a byte.
TEST(RelocTableTest, Encodes091Gaps) {
  struct Case {
    const char* name;
    std::vector<uint32_t> addresses;
    Bytes table;
  };
  const std::vector<Case> cases = {
      {"none", {}, {0x00, 0x01, 0x00}},
      {"byte gaps 1 and 255", {1, 256}, {0x01, 0xFF, 0x00, 0x01, 0x00}},
      {"word gap 256", {256}, {0x00, 0x00, 0x01, 0x00, 0x01, 0x00}},
      {"word gap FFF0h", {0xFFF0}, {0x00, 0xF0, 0xFF, 0x00, 0x01, 0x00}},
      {"skip then byte gap", {0xFFF1}, {0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00}},
      {"two skips then a word",
       {2 * 0xFFF0 + 0x1234},
       {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x34, 0x12, 0x00, 0x01, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EncodeRelocs091(c.addresses), c.table);
    EXPECT_EQ(Linear(DecodeRelocs091(c.table)), c.addresses);
  }
}

TEST(RelocTableTest, Decodes091AsSegmentAndSmallOffset) {
  // The gap word 2345h is the address itself here; the decoder puts its low four bits in the
  // offset and the rest in the segment.
  const std::vector<MzRelocation> r = DecodeRelocs091(Bytes{0x00, 0x45, 0x23, 0x00, 0x01, 0x00});
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].segment, 0x234);
  EXPECT_EQ(r[0].offset, 0x5);
}

TEST(RelocTableTest, RoundTripsAcrossTheMegabyte) {
  std::vector<uint32_t> addresses;
  // Steps run from 1 to 70000, so they can exceed FFF0h. Starting above 0 and rising by at least 1
  // keeps every gap encodable.
  for (uint32_t a = 3; a < 0xF0000; a += 1 + (a * 7919u) % 70000u) addresses.push_back(a);
  EXPECT_EQ(Linear(DecodeRelocs091(EncodeRelocs091(addresses))), addresses);
}

TEST(RelocTableTest, RefusesAddressesThe091TableCannotHold) {
  // Both lists contain a gap of 0, the first at its start and the second between equal addresses.
  // The table has no code for it.
  for (const std::vector<uint32_t>& bad : {std::vector<uint32_t>{0, 5}, {5, 5}}) {
    try {
      EncodeRelocs091(bad);
      ADD_FAILURE() << "encoded " << bad[0] << ", " << bad[1];
    } catch (const FormatError& e) {
      EXPECT_EQ(e.problem(), Problem::kRelocUnencodable);
    }
  }
}

TEST(RelocTableTest, Decodes090Groups) {
  Bytes table;
  const auto word = [&](uint16_t w) {
    table.push_back(static_cast<uint8_t>(w));
    table.push_back(static_cast<uint8_t>(w >> 8));
  };
  word(2);
  word(0x0010);
  word(0xFFFE);
  // Groups without entries still need their count word. Group 3 stands for segment 3000h, so its
  // offset 0100h becomes 30100h.
  for (int g = 1; g < 16; ++g) {
    word(g == 3 ? 1 : 0);
    if (g == 3) word(0x0100);
  }
  const std::vector<MzRelocation> r = DecodeRelocs090(table);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(Linear(r), (std::vector<uint32_t>{0x10, 0xFFFE, 0x30100}));
  EXPECT_EQ(r[2].segment, 0x3000);
}

TEST(RelocTableTest, DecodersRefuseBrokenTables) {
  struct Case {
    const char* name;
    bool old;
    Bytes table;
    Problem problem;
  };
  Bytes skips;
  // Sixteen skips reach FFF00h, still below 1 MiB; the seventeenth passes it. The table has no
  // entry, so the skips alone must cause the refusal.
  for (int i = 0; i < 17; ++i) skips.insert(skips.end(), {0x00, 0x00, 0x00});
  skips.insert(skips.end(), {0x00, 0x01, 0x00});
  const std::vector<Case> cases = {
      {"0.91 empty", false, {}, Problem::kRelocTableOverrun},
      {"0.91 without end", false, {0x01, 0x02, 0x03}, Problem::kRelocTableOverrun},
      {"0.91 cut inside a word", false, {0x00, 0x01}, Problem::kRelocTableOverrun},
      {"0.91 past 1 MiB", false, skips, Problem::kRelocOutsideImage},
      {"0.90 count past the end", true, {0x05, 0x00, 0x01, 0x00}, Problem::kRelocTableOverrun},
      {"0.90 fewer than 16 groups", true, Bytes(30, 0), Problem::kRelocTableOverrun},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      if (c.old) {
        DecodeRelocs090(c.table);
      } else {
        DecodeRelocs091(c.table);
      }
      ADD_FAILURE() << "accepted";
    } catch (const FormatError& e) {
      EXPECT_EQ(e.problem(), c.problem) << e.what();
    }
  }
}

TEST(RelocTableTest, DecoderStopsAtFFFFhEntries) {
  // 10000h gaps of 1 make one entry more than FFFFh, while the addresses stay far below 1 MiB, so
  // the count is what gets refused.
  Bytes table(0x10000, 0x01);
  table.insert(table.end(), {0x00, 0x01, 0x00});
  try {
    DecodeRelocs091(table);
    ADD_FAILURE() << "accepted";
  } catch (const FormatError& e) {
    EXPECT_EQ(e.problem(), Problem::kTooManyRelocs);
  }
}

}  // namespace
}  // namespace formats
