// SPDX-License-Identifier: MIT
// The version characters at offsets 30 and 31 read as a number.
#include <gtest/gtest.h>

#include <string>

#include "lister/packing.h"

namespace pakscan {
namespace {

// Runs each two-character text through VersionValue and compares the number with the table, which
// covers leading blanks, signs, hexadecimal after a dollar sign, and texts that give 0.
TEST(VersionValue, TwoCharactersAsANumber) {
  struct Case {
    std::string text;
    int value;
  };
  const Case cases[] = {
      {"91", 91},
      {"09", 9},
      {" 9", 9},
      {"+9", 9},
      {"$9", 9},
      {"90", 90},
      {"9 ", 0},
      {"-9", -9},
      {"$A", 10},
      {"$f", 15},
      {std::string(2, '\0'), 0},
      {"  ", 0},
      {"+ ", 0},
      {"$ ", 0},
      {"1A", 0},
      {"$G", 0},
      {"-$", 0},
      {"9\0", 0},
      {" +", 0},
      {"++", 0},
      {"$$", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    // The literal "9\0" ends at its NUL when it becomes a std::string, so text[1] there is the
    // terminator, which operator[] may read.
    EXPECT_EQ(VersionValue(c.text[0], c.text[1]), c.value);
  }
}

}  // namespace
}  // namespace pakscan
