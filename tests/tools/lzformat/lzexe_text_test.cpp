// SPDX-License-Identifier: MIT
// LZEXE's rows: each phrase on its own row with the numbers at the word positions the front end
// reads, no row wider than the screen, and no phrase where it does not belong.
#include "tools/lzformat/lzexe_text.h"

#include <gtest/gtest.h>

#include "screen_rows.h"

namespace lzformat::lzexe_text {
namespace {

using lzformat::test::PhrasesIn;
using lzformat::test::Tokens;

// Reads LZEXE's rows back as the front end does and checks what it would find there. Tokens gives
// the words whose positions carry the numbers, PhrasesIn the search phrases a row holds, and Rows
// cuts longer errors at their line ends. A row may hold its own phrase and no other, since a stray
// one would be taken for a different result, and it has to fit into kRowColumns. The widest
// numbers and overlong names are used because they strain that limit most.
constexpr uint64_t kLargest = 4294967295u;  // ten digits

TEST(LzexeTextTest, NumbersStandAtTheirTokenPositions) {
  struct Case {
    std::string row;
    std::string phrase;
    std::vector<std::pair<size_t, std::string>> tokens;  // position (1-based), text
  };
  // Gain is the saving and its share of the first size: 10000 to 5500 saves 4500, or 45%, and 1000
  // to 1200 gives -200 and -20%. Nearly everything saved stays at 99%, so the share is cut off and
  // not rounded up to 100.
  const std::vector<Case> cases = {
      {Passage(12345, 6789), "Passage de", {{3, "12345"}, {5, "6789"}}},
      {Passage(kLargest, kLargest - 1), "Passage de", {{3, "4294967295"}, {5, "4294967294"}}},
      {Gain(10000, 5500), "Gain:", {{2, "4500"}, {4, "(45%)"}}},
      {Gain(1000, 1200), "Gain:", {{2, "-200"}, {4, "(-20%)"}}},
      {Gain(kLargest, 1), "Gain:", {{2, "4294967294"}, {4, "(99%)"}}},
      {SizeDisagrees(5845, 3196), "Sa taille est de", {{5, "5845"}, {12, "3196"}}},
      {SizeDisagrees(kLargest, kLargest - 7),
       "Sa taille est de",
       {{5, "4294967295"}, {12, "4294967288"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    // Equality with a list of one catches a missing phrase as well as an extra one.
    EXPECT_EQ(PhrasesIn(c.row), std::vector<std::string>{c.phrase});
    const std::vector<std::string> t = Tokens(c.row);
    for (const auto& [pos, text] : c.tokens) {
      // Positions count from 1; without this stop a short row would be indexed past its end.
      ASSERT_GE(t.size(), pos);
      EXPECT_EQ(t[pos - 1], text) << "token " << pos;
    }
    EXPECT_LE(Columns(c.row), kRowColumns);
  }
}

TEST(LzexeTextTest, EachRowHoldsOnlyItsOwnPhrase) {
  // 132 characters, more than an 80-column screen holds, so copying the name whole would break the
  // width check.
  const std::string long_name = "C:\\" + std::string(120, 'D') + "\\PROG.EXE";
  struct Case {
    std::string row;
    std::vector<std::string> phrases;
  };
  // An empty list marks a row in which the front end must find nothing.
  const std::vector<Case> cases = {
      {Banner("PROG.EXE"), {}},
      {Banner(long_name), {}},
      {NotFound("PROG.EXE"), {"Fichier non trouv"}},
      {NotFound(long_name), {"Fichier non trouv"}},
      {NotExe(), {"n'est pas un fichier .EXE."}},
      {AlreadyCompressed(LzVersion::k090), {"a déjà été compacté"}},
      {AlreadyCompressed(LzVersion::k091), {"a déjà été compacté"}},
      {TrailerKept(), {}},
      {FileTruncated(100, kLargest), {}},
      {Exepack(), {"avec EXEPACK (c) Microsoft"}},
      {Question(), {}},
      {Stopped(), {}},
      {NotWorthIt(), {"assez efficace"}},
      {Done(long_name), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(PhrasesIn(c.row), c.phrases);
    EXPECT_LE(Columns(c.row), kRowColumns);
  }
  // The errors about the file itself, which may take several rows.
  const std::string long_cause =
      "cannot create a temporary file in /" + std::string(150, 'd') + ": No space left on device";
  for (const std::string& error :
       {SymbolicLink(long_name), TooLarge(long_name, kLargest), OtherLinks(long_name, 3),
        ReadFailed(long_cause), WriteFailed(long_cause), OutOfMemory(long_name)}) {
    // Checked row by row, because both the width limit and the phrase search apply to single rows.
    for (const std::string& row : lzformat::test::Rows(error)) {
      SCOPED_TRACE(row);
      EXPECT_TRUE(PhrasesIn(row).empty());
      EXPECT_LE(Columns(row), kRowColumns);
    }
  }
  // Walks the enum by number, which relies on its values having no holes. A problem added after
  // kTooManyRelocs is not covered until the bound moves.
  for (int p = static_cast<int>(Problem::kNotExe); p <= static_cast<int>(Problem::kTooManyRelocs);
       ++p) {
    const std::string row = Error(ProblemText(static_cast<Problem>(p)));
    EXPECT_TRUE(PhrasesIn(row).empty()) << row;
    EXPECT_LE(Columns(row), kRowColumns) << row;
  }
}

// The text without its blanks, as it reads whatever rows it was cut into.
std::string WithoutBlanks(std::string_view text) {
  std::string kept;
  for (const char c : text) {
    if (c != ' ' && c != '\n') kept += c;
  }
  return kept;
}

TEST(LzexeTextTest, ALongErrorGoesOnOverTheNextRowsAndKeepsItsCause) {
  struct Case {
    const char* name;
    std::string detail;
    size_t rows;
  };
  const std::vector<Case> cases = {
      {.name = "short", .detail = ProblemText(Problem::kTooLarge), .rows = 1},
      {.name = "cut at blanks",
       .detail = "écriture impossible, fichier inchangé (cannot create a temporary file in /" +
                 std::string(60, 'd') + "/sub: No space left on device)",
       .rows = 3},
      {.name = "a name longer than a row",
       .detail = std::string(200, 'n') + " est un lien symbolique, fichier inchangé.",
       .rows = 4},
      {.name = "accented letters count one column",
       .detail = std::string(35, 'a') + " " +
                 [] {
                   // Sixty letters of two bytes each: 120 bytes but 60 columns. With the indent of
                   // 9 and " fin" the second row is 73 columns wide; counted in bytes it would not
                   // fit and a third row would appear.
                   std::string e;
                   for (int i = 0; i < 60; ++i) e += "\xC3\xA9";
                   return e;
                 }() +
                 " fin",
       .rows = 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = Error(c.detail);
    const std::vector<std::string> rows = lzformat::test::Rows(text);
    // Has to stop the test on a mismatch, since front() below needs at least one row.
    ASSERT_EQ(rows.size(), c.rows) << text;
    EXPECT_TRUE(rows.front().starts_with("Erreur : ")) << text;
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_LE(Columns(rows[i]), kRowColumns) << rows[i];
      if (i > 0) {
        // Following rows are indented by nine blanks, the width of "Erreur : ", and the text
        // starts right after them. The prefix is tested first, so index 9 is never out of range.
        EXPECT_TRUE(rows[i].starts_with("         ") && rows[i][9] != ' ') << rows[i];
      }
    }
    // Wrapping may change only blanks and line ends. With those removed, any letter lost, doubled
    // or moved at a cut shows as a difference.
    EXPECT_EQ(WithoutBlanks(text), WithoutBlanks("Erreur : " + c.detail));
  }
}

TEST(LzexeTextTest, AccentedLettersAreUtf8) {
  // é = C3 A9, à = C3 A0: one column each.
  const std::string row = AlreadyCompressed(LzVersion::k091);
  EXPECT_NE(row.find("d\xC3\xA9j\xC3\xA0 \xC3\xA9t\xC3\xA9 compact\xC3\xA9"), std::string::npos);
  // Six bytes in four columns, which tells counting letters from counting bytes.
  EXPECT_EQ(Columns("d\xC3\xA9j\xC3\xA0"), 4u);
}

}  // namespace
}  // namespace lzformat::lzexe_text
