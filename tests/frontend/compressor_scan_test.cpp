// SPDX-License-Identifier: MIT
// The compressor screen scan: each phrase, their precedence on a row and across rows, the value
// texts taken from the rows, and the bytes that are not recognised.
#include <gtest/gtest.h>

#include "frontend/program_state.h"
#include "packdesk_fixture.h"

namespace packdesk {
namespace {

using test::GainLine;
using test::kExepackLine;
using test::kNotWorthItLine;
using test::OverlayLine;
using test::SizeLine;

using ScanTest = test::PackdeskTest;

// The three ways a scan can end: the summary box, a blinking message on row 19 with status 2, or a
// dialog, which these cases leave with Esc and status 0.
enum class Outcome { kSummary, kMessage, kDialog };

// The defaults describe a scan that found nothing, so a case names just what differs. Designated
// initializers must follow the order of the fields, so moving a field here breaks cases that set
// it.
struct ScanCase {
  std::string name;
  std::map<int, std::string> rows = {};  // what the compressor leaves on the screen
  Outcome outcome = Outcome::kSummary;
  std::string message = {};  // the blinking row 19 text for kMessage
  // The expected reduction is 0 when the summary is reached without a gain line, but stays empty
  // when a message or dialog ends the run first.
  std::string before = {}, after = {}, reduction = {}, percentage = {};
  int16_t failure = kFalse;
  // Compared for dialog cases only. The EXEPACK dialog has no numbers, so both stay empty there.
  std::string counted = {}, expected = {};  // for the overlay dialog
};

const std::string kAlready = test::kAlreadyCompressedLine;
const std::string kNotFound = "Fichier non trouv\x82 : PROG.EXE";
const std::string kNotExe = "PROG.EXE n'est pas un fichier .EXE.";
const std::string kSizes = SizeLine("12345", "6789");
// The comma behind the bracket is deliberate input: the percentage is cut after the closing
// bracket, so (45%), must come out as (45%).
const std::string kGain = GainLine("5556", "(45%),");
const std::string kMsgAlready = " CAN'T PROCEED.  FILE PROG.EXE IS ALREADY COMPRESSED. ";
// This message gives the name without its extension, unlike the one for a file that is already
// compressed.
const std::string kMsgNotFound = " FILE PROG NOT FOUND. ";
const std::string kMsgNotExe = " CAN'T PROCEED.  THIS IS NOT AN EXE FILE. ";

// An all-blank text gives an empty string. The check is needed because find_first_not_of then
// returns npos, and substr would throw on that position.
std::string StripLeft(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first);
}

// Each case puts rows on the compressor's screen, runs the program once, and checks the texts and
// the flag left by the scan as well as the way the run ended.
TEST_F(ScanTest, PhrasesAndTheirPrecedence) {
  // On one row the order is already compressed, not found, not an EXE, sizes, gain, overlays,
  // EXEPACK, and only the first match acts; the not-worth-it flag is set besides. Values are
  // picked by position: sizes are the third and fifth words, so a leading "Fichier:" shifts them
  // to "de" and \x85. Rows are read downwards, later values replace earlier ones, and an ending
  // row stops the scan, so a not-worth-it line under it leaves the flag false. The not-found
  // phrase stops before its accent, so 63 dots and its 17 letters still match at the end of a row.
  const std::vector<ScanCase> cases = {
      {.name = "nothing", .reduction = "0"},
      {.name = "already compressed",
       .rows = {{5, kAlready}},
       .outcome = Outcome::kMessage,
       .message = kMsgAlready},
      {.name = "not found, more letters behind",
       .rows = {{5, kNotFound}},
       .outcome = Outcome::kMessage,
       .message = kMsgNotFound},
      {.name = "not found, at the row's end",
       .rows = {{5, std::string(63, '.') + "Fichier non trouv"}},
       .outcome = Outcome::kMessage,
       .message = kMsgNotFound},
      {.name = "not an EXE file",
       .rows = {{5, kNotExe}},
       .outcome = Outcome::kMessage,
       .message = kMsgNotExe},
      {.name = "sizes and gain",
       .rows = {{5, kSizes}, {6, kGain}},
       .before = "12345",
       .after = "6789",
       .reduction = "5556",
       .percentage = "(45%)"},
      {.name = "not worth it", .rows = {{5, kNotWorthItLine}}, .reduction = "0", .failure = kTrue},
      {.name = "overlays",
       .rows = {{5, OverlayLine("70000", "60000")}},
       .outcome = Outcome::kDialog,
       .counted = "70000",
       .expected = "60000"},
      {.name = "exepack", .rows = {{5, kExepackLine}}, .outcome = Outcome::kDialog},
      // One row, several phrases: the first of the order acts, the failure flag in any case.
      {.name = "sizes before gain on a row",
       .rows = {{5, kSizes + " " + kGain}},
       .before = "12345",
       .after = "6789",
       .reduction = "0"},
      {.name = "not worth it with gain",
       .rows = {{5, kGain + " assez efficace"}},
       .reduction = "5556",
       .percentage = "(45%)",
       .failure = kTrue},
      {.name = "not worth it with already compressed",
       .rows = {{5, "assez efficace " + kAlready}},
       .outcome = Outcome::kMessage,
       .message = kMsgAlready,
       .failure = kTrue},
      {.name = "already compressed before not found",
       .rows = {{5, kNotFound + " " + kAlready}},
       .outcome = Outcome::kMessage,
       .message = kMsgAlready},
      {.name = "not found before not an EXE",
       .rows = {{5, kNotExe + " " + kNotFound}},
       .outcome = Outcome::kMessage,
       .message = kMsgNotFound},
      {.name = "not an EXE before sizes",
       .rows = {{5, kSizes + " " + kNotExe}},
       .outcome = Outcome::kMessage,
       .message = kMsgNotExe},
      {.name = "gain before overlays",
       .rows = {{5, GainLine("1", "2") + " Sa taille est de"}},
       .reduction = "1",
       .percentage = "2"},
      {.name = "overlays before exepack",
       .rows = {{5, OverlayLine("7", "6") + " avec EXEPACK (c) Microsoft"}},
       .outcome = Outcome::kDialog,
       .counted = "7",
       .expected = "6"},
      // Across rows: from the top; the first ending row stops the scan.
      {.name = "sizes above, ending below",
       .rows = {{8, kSizes}, {12, kAlready}, {14, kNotWorthItLine}},
       .outcome = Outcome::kMessage,
       .message = kMsgAlready,
       .before = "12345",
       .after = "6789"},
      {.name = "ending above, sizes below",
       .rows = {{6, kNotExe}, {8, kSizes}},
       .outcome = Outcome::kMessage,
       .message = kMsgNotExe},
      {.name = "lowest value row wins",
       .rows = {{5, SizeLine("1", "2")},
                {6, GainLine("3", "(4%)")},
                {7, SizeLine("10", "20")},
                {8, GainLine("30", "(40%)")}},
       .before = "10",
       .after = "20",
       .reduction = "30",
       .percentage = "(40%)"},
      {.name = "overlays above exepack",
       .rows = {{5, OverlayLine("7", "6")}, {6, kExepackLine}},
       .outcome = Outcome::kDialog,
       .counted = "7",
       .expected = "6"},
      // The texts as the tokens give them.
      {.name = "percentage without bracket",
       .rows = {{5, GainLine("9", "45%")}},
       .reduction = "9",
       .percentage = "45%"},
      {.name = "percentage cut behind the first bracket",
       .rows = {{5, GainLine("9", "(45%)x)")}},
       .reduction = "9",
       .percentage = "(45%)"},
      {.name = "tokens counted from the first non-blank",
       .rows = {{5, "      " + SizeLine("100", "50")}},
       .before = "100",
       .after = "50",
       .reduction = "0"},
      {.name = "tokens counted from the row's start",
       .rows = {{5, "Fichier: " + SizeLine("100", "50")}},
       .before = "de",
       .after = "\x85",
       .reduction = "0"},
      // Not recognised: other case, other bytes for the accents, rows below 20.
      {.name = "upper and lower case variants",
       .rows = {{5, "PASSAGE DE 1 \x85 2"},
                {6, "gain: 3 octets (4%)"},
                {7, "FICHIER NON TROUV"},
                {8, "A D\x90J\xB7 \x90T\x90 COMPACT\x90"},
                {9, "N'EST PAS UN FICHIER .EXE."},
                {10, "Assez efficace"},
                {11, "sa taille est de 1 2 3"},
                {12, "avec exepack (c) microsoft"}},
       .reduction = "0"},
      {.name = "accents in another code page",
       .rows = {{5, "a d\xE9j\xE0 \xE9t\xE9 compact\xE9"},
                {6, "a d\xC3\xA9j\xC3\xA0 \xC3\xA9t\xC3\xA9 compact\xC3\xA9"}},
       .reduction = "0"},
      {.name = "row 20 is read",
       .rows = {{20, kAlready}},
       .outcome = Outcome::kMessage,
       .message = kMsgAlready},
      {.name = "row 21 is not",
       .rows = {{21, kAlready}, {22, kSizes}, {23, kNotWorthItLine}},
       .reduction = "0"},
      {.name = "phrase broken over two rows",
       .rows = {{5, std::string(75, ' ') + "Passa"}, {6, "ge de 1 \x85 2"}},
       .reduction = "0"},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case afresh, so that values and launches from the case before cannot satisfy the
    // checks below.
    Fresh();
    WriteFile("PROG.EXE", "MZ");
    // The Esc key is there for the dialog cases, which would otherwise have no answer. The child
    // has no action, so PROG.EXE is not rewritten.
    Children({test::Child{.rows = c.rows, .typed = {test::kKeyEsc}}});
    int status = Run(" PROG");
    // Compared without stripping, since the before size sets the width and gets no blanks itself.
    EXPECT_EQ(BeforeSizeText, c.before);
    // The summary right-justifies these two; the blanks it puts in front are not the scan's.
    EXPECT_EQ(StripLeft(AfterSizeText), c.after);
    // With a before size of 12345, an after size of 6789 is held as 6789 with one blank in front
    // once the summary has run.
    EXPECT_EQ(StripLeft(ReductionText), c.reduction);
    EXPECT_EQ(PercentageText, c.percentage);
    EXPECT_EQ(FailureFlag, c.failure);
    // The heading on row 10 is the sign that the summary was drawn; it must be absent when a
    // message or a dialog ends the run.
    bool summary = Text(10, 27, 11) == " SUMMARY:  ";
    switch (c.outcome) {
      case Outcome::kSummary:
        EXPECT_TRUE(summary);
        // The failure flag is tested first: a lone not-worth-it line has no sizes either, yet must
        // give 3 and not 7. Otherwise a missing size gives 7, and a missing gain line does no
        // harm.
        EXPECT_EQ(status, c.failure == kTrue                               ? 3
                          : c.before.empty() || StripLeft(c.after).empty() ? 7
                                                                           : 0);
        break;
      case Outcome::kMessage:
        EXPECT_FALSE(summary);
        // Compares as many columns as the message has, so the rest of row 19 is left unchecked.
        EXPECT_EQ(Text(19, 1, static_cast<int>(c.message.size())), c.message);
        EXPECT_EQ(Attr(19, 1), 79 + 128);
        EXPECT_EQ(status, 2);
        break;
      case Outcome::kDialog:
        EXPECT_FALSE(summary);
        EXPECT_EQ(CountedSizeText, c.counted);
        EXPECT_EQ(ExpectedSizeText, c.expected);
        EXPECT_EQ(status, 0);
        break;
    }
    // One launch in all cases: neither a message nor a dialog left with Esc may start a second
    // program.
    EXPECT_EQ(launched.size(), 1u);
  }
}

}  // namespace
}  // namespace packdesk
