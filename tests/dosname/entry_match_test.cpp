// SPDX-License-Identifier: MIT
// The one name matching: letter case over code page 437, the exact spelling first, then the
// first case variant in byte order, and stand-ins matched like any other name.
#include "dosname/entry_match.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dosname/letter_case.h"

namespace dosname {
namespace {

// The pairs beyond ASCII are code page 437 letters, such as 82h (é) and 90h (É). A capital must
// map to itself, so folding twice changes nothing.
TEST(LetterCase, DosUpperFoldsCodePageLetters) {
  const struct {
    uint8_t small, capital;
  } cases[] = {{'a', 'A'},   {'z', 'Z'},   {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E},
               {0x86, 0x8F}, {0x87, 0x80}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5}};
  for (const auto& c : cases) {
    // The braces turn the byte into a number, as a uint8_t would be printed as a character.
    EXPECT_EQ(DosUpper(c.small), c.capital) << int{c.small};
    EXPECT_EQ(DosUpper(c.capital), c.capital) << int{c.capital};
  }
  // 40h, 5Bh, 60h and 7Bh lie right beside the ranges A-Z and a-z and catch a bound that is off by
  // one. 83h (â) and A0h (á) are small letters whose capitals code page 437 lacks.
  for (int unchanged : {0x7B, 0x40, 0x5B, 0x60, 0x7E, 0x7F, 0x83, 0xA0, 0xE1, 0xFF}) {
    EXPECT_EQ(DosUpper(static_cast<uint8_t>(unchanged)), unchanged) << unchanged;
  }
  EXPECT_EQ(AsciiUpper('q'), 'Q');
  EXPECT_EQ(AsciiUpper('\x82'), '\x82');  // only ASCII
  // Case folding covers the accented letter too, while the next check shows that a name matching
  // only up to its last letter is not the same name.
  EXPECT_TRUE(SameDosName("pr\x82.exe", "PR\x90.EXE"));
  EXPECT_FALSE(SameDosName("PROG.EXE", "PROG.EX"));
}

// The component is a DOS name in code page 437, while the entries and the chosen name are host
// names in UTF-8.
struct MatchCase {
  const char* what;
  std::string component;
  std::vector<std::string> entries;  // host names, in directory order
  std::string chosen;                // "" for none
};

TEST(EntryMatch, ExactSpellingFirstThenTheFirstVariantInByteOrder) {
  // Listed in reverse byte order: 'A' is 41h and 'a' is 61h, so CASE.TXT sorts before Case.txt and
  // case.txt. Taking the first entry offered would give the wrong answer here.
  const std::vector<std::string> variants = {"case.txt", "Case.txt", "CASE.TXT"};
  // {E697A5} spells the host bytes E6 97 A5, so it names the CJK file and not a file whose name is
  // literally that text. The literal name is reached by writing its opening brace as {7B}.
  const MatchCase cases[] = {
      {.what = "variant", .component = "cAsE.tXt", .entries = variants, .chosen = "CASE.TXT"},
      {.what = "exact, offered last",
       .component = "case.txt",
       .entries = {"CASE.TXT", "Case.txt", "case.txt"},
       .chosen = "case.txt"},
      {.what = "accented capital",
       .component = "PR\x90.EXE",
       .entries = {"other.exe", "pr\xC3\xA9.exe"},
       .chosen = "pr\xC3\xA9.exe"},
      {.what = "stand-in, not the literal name",
       .component = "{E697A5}.EXE",
       .entries = {"{E697A5}.EXE", "\xE6\x97\xA5.exe"},
       .chosen = "\xE6\x97\xA5.exe"},
      {.what = "the literal name by its own DOS name",
       .component = "{7B}E697A5}.exe",
       .entries = {"\xE6\x97\xA5.exe", "{E697A5}.EXE"},
       .chosen = "{E697A5}.EXE"},
      {.what = "stand-in in small letters",
       .component = "{e697a5}.exe",
       .entries = {"\xE6\x97\xA5.EXE"},
       .chosen = "\xE6\x97\xA5.EXE"},
      {.what = "one of two CJK names",
       .component = "{E4B8AD}.EXE",
       .entries = {"\xE6\x97\xA5.EXE", "\xE4\xB8\xAD.EXE"},
       .chosen = "\xE4\xB8\xAD.EXE"},
      {.what = "a question mark is no wildcard",
       .component = "A.EXE",
       .entries = {"?.EXE", "a?.exe"},
       .chosen = ""},
      {.what = "nothing", .component = "NONE", .entries = variants, .chosen = ""},
  };
  for (const MatchCase& c : cases) {
    EntryMatch match(c.component);
    // Entries are offered in directory order, and an exact spelling may come last, so the loop
    // does not stop at the first match.
    for (const std::string& entry : c.entries) match.Consider(entry);
    // No choice reads as an empty string, which the table uses for "none".
    EXPECT_EQ(match.chosen().value_or(""), c.chosen) << c.what;
  }
}

TEST(EntryMatch, OfferLeavesTheChoiceOfEntriesToTheCaller) {
  EntryMatch match("LZEXE");
  EXPECT_TRUE(match.Answers("lzexe"));
  // The component has no extension, and none is supplied for it: LZEXE does not answer to
  // lzexe.exe.
  EXPECT_FALSE(match.Answers("lzexe.exe"));
  match.Offer("Lzexe");  // the caller passed over "LZEXE" (not a program, say)
  EXPECT_EQ(match.chosen().value_or(""), "Lzexe");
  // Neither spelling is exact, so byte order decides. 'L' (4Ch) comes before 'l' (6Ch), and the
  // later offer does not displace Lzexe.
  match.Offer("lzexe");
  EXPECT_EQ(match.chosen().value_or(""), "Lzexe");
}

}  // namespace
}  // namespace dosname
