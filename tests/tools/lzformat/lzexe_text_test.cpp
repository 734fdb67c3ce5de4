// LZEXE's rows: each phrase on its own row with the numbers at the word positions the front end
// reads, no row wider than the screen, and no phrase where it does not belong.
#include "tools/lzformat/lzexe_text.h"

#include <gtest/gtest.h>

#include "screen_rows.h"

namespace lzformat::lzexe_text {
namespace {

using lztest::PhrasesIn;
using lztest::Tokens;

constexpr uint64_t kLargest = 4294967295u;  // ten digits

TEST(LzexeTextTest, NumbersStandAtTheirTokenPositions) {
  struct Case {
    std::string row;
    std::string phrase;
    std::vector<std::pair<size_t, std::string>> tokens;  // position (1-based), text
  };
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
    EXPECT_EQ(PhrasesIn(c.row), std::vector<std::string>{c.phrase});
    const std::vector<std::string> t = Tokens(c.row);
    for (const auto& [pos, text] : c.tokens) {
      ASSERT_GE(t.size(), pos);
      EXPECT_EQ(t[pos - 1], text) << "token " << pos;
    }
    EXPECT_LE(Columns(c.row), kRowColumns);
  }
}

TEST(LzexeTextTest, EachRowHoldsOnlyItsOwnPhrase) {
  const std::string long_name = "C:\\" + std::string(120, 'D') + "\\PROG.EXE";
  struct Case {
    std::string row;
    std::vector<std::string> phrases;
  };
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
      {ExepackKept(), {}},
      {Question(), {}},
      {Stopped(), {}},
      {NotWorthIt(), {"assez efficace"}},
      {Done(long_name), {}},
      {Error(std::string(200, 'x')), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(PhrasesIn(c.row), c.phrases);
    EXPECT_LE(Columns(c.row), kRowColumns);
  }
  for (int p = static_cast<int>(Problem::kNotExe); p <= static_cast<int>(Problem::kTooManyRelocs);
       ++p) {
    const std::string row = Error(ProblemText(static_cast<Problem>(p)));
    EXPECT_TRUE(PhrasesIn(row).empty()) << row;
    EXPECT_LE(Columns(row), kRowColumns) << row;
  }
}

TEST(LzexeTextTest, AccentedLettersAreUtf8) {
  // é = C3 A9, à = C3 A0: one column each.
  const std::string row = AlreadyCompressed(LzVersion::k091);
  EXPECT_NE(row.find("d\xC3\xA9j\xC3\xA0 \xC3\xA9t\xC3\xA9 compact\xC3\xA9"), std::string::npos);
  EXPECT_EQ(Columns("d\xC3\xA9j\xC3\xA0"), 4u);
}

}  // namespace
}  // namespace lzformat::lzexe_text
