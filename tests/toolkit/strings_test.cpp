// SPDX-License-Identifier: MIT
// In-place text helpers: number fields, trimming, rotating, lengths.
#include "toolkit/strings.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace packdesk {
namespace {

// FormatLong fills the whole string it is given: the first place takes the minus sign or a blank,
// the digits follow from the second, and blanks fill the rest.
TEST(FormatLong, WritesSignDigitsAndBlanksIntoTheField) {
  struct Case {
    size_t width;
    int32_t value;
    std::string expected;
  };
  // 655360000 is 65536 times 10000, so that row and the one before it lie on either side of the
  // point where a quotient by 10000 outgrows 16 bits. The minimum matters because its magnitude,
  // 2147483648, does not fit in int32_t.
  const Case cases[] = {
      {9, 0, " 0       "},
      {9, 1234, " 1234    "},
      {9, -56, "-56      "},
      {9, 12345678, " 12345678"},
      {9, -1234567, "-1234567 "},
      {9, 120005, " 120005  "},
      {9, 10000, " 10000   "},
      {9, 9999, " 9999    "},
      {9, 70000, " 70000   "},
      {11, 655359999, " 655359999 "},
      {11, 655360000, " 655360000 "},
      {11, std::numeric_limits<int32_t>::max(), " 2147483647"},
      {11, std::numeric_limits<int32_t>::min(), "-2147483648"},
      {12, -1, "-1          "},
      // Fields too short for the value keep the sign and the leading digits that fit.
      {9, 123456789, " 12345678"},
      {9, std::numeric_limits<int32_t>::min(), "-21474836"},
      {3, 12345, " 12"},
      {1, 7, " "},
      {1, -7, "-"},
      {0, 7, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " in a field of " << c.width);
    // The '#' filling would show up in any place FormatLong left unwritten.
    std::string field(c.width, '#');
    int32_t value = c.value;
    FormatLong(field, value);
    EXPECT_EQ(field, c.expected);
    EXPECT_EQ(value, c.value);
  }
}

TEST(TrimInPlace, MovesTheTextOverItsLeadingBlanksAndKeepsItsLength) {
  struct Case {
    std::string text, after;
    int16_t length;
  };
  // Everything after the n leading blanks moves n places left, and the last n places keep their
  // old characters: "   XY" has three, so the moved XY is followed by the old " XY". The length
  // counts up to the last character that is not a blank, and tells the caller how much of the text
  // is the result.
  const Case cases[] = {
      {"  AB C  ", "AB C    ", 4},
      {"   XY", "XY XY", 2},  // the last characters keep what they held
      {"AB C", "AB C", 4},
      {"Q   ", "Q   ", 1},
      {"        ", "        ", 0},
      {"", "", 0},
      {" \t ", "\t  ", 1},  // only 20h is a blank
      {std::string(" \0x ", 4), std::string("\0x  ", 4), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "\"" << c.text << "\"");
    std::string text = c.text;
    int16_t length = -1;
    TrimInPlace(text, length);
    EXPECT_EQ(text, c.after);
    EXPECT_EQ(length, c.length);
  }
}

TEST(RotateLeft, MovesTheFirstCharacterToTheEnd) {
  struct Case {
    std::string text, after;
  };
  const Case cases[] = {{"ABC", "BCA"},
                        {"A", "A"},
                        {"", ""},
                        {"AB", "BA"},
                        {" NAME.EXE", "NAME.EXE "},
                        {std::string("\x82\0z", 3), std::string("\0z\x82", 3)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "\"" << c.text << "\"");
    std::string text = c.text;
    RotateLeft(text);
    EXPECT_EQ(text, c.after);
  }
}

TEST(TextLength, CountsEveryByte) {
  // The explicit 9 keeps the closing zero byte in the string; built from the literal alone it
  // would hold 8 characters.
  std::string empty, row(80, ' '), with_zero("NAME.EXE\0", 9);
  EXPECT_EQ(TextLength(empty), 0);
  EXPECT_EQ(TextLength(row), 80);
  EXPECT_EQ(TextLength(with_zero), 9);
}

}  // namespace
}  // namespace packdesk
