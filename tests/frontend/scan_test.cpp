// The compressor screen scan: each phrase, their precedence on a row and across rows, the value
// texts taken from the rows, and the bytes that are not recognised.
#include <gtest/gtest.h>

#include "frontend/program_state.h"
#include "packdesk_fixture.h"

using namespace packdesk;

namespace packdesk_test {
namespace {

using ScanTest = PackdeskTest;

// Puts phrases on the compressor's screen and checks what PACKDESK reads from them. Each case
// writes its rows through a scripted child, runs the whole program once, and then compares the
// program's global texts and flags, which keep their values after the run. The outcome selects the
// remaining checks: a summary, a blinking message on row 19, or a dialog that Esc closes. Since
// the texts are shared program state, every case starts afresh.
enum class Outcome { kSummary, kMessage, kDialog };

// The value texts are expected even where a message wins, because rows above the ending row have
// been stored by then. A reduction of "0" belongs to summaries without a gain row; in the message
// and dialog cases shown it stays empty.
struct ScanCase {
  std::string name;
  std::map<int, std::string> rows;  // what the compressor leaves on the screen
  Outcome outcome;
  std::string message;  // the blinking row 19 text for kMessage
  std::string before, after, reduction, percentage;
  int16_t failure;
  std::string counted, expected;  // for the overlay dialog
};

const std::string kAlready = kAlreadyCompressedLine;
// The recognised part stops before the accented letter, as the case that ends in "trouv" at column
// 80 shows: 63 dots and 17 letters fill the row.
const std::string kNotFound = "Fichier non trouv\x82 : PROG.EXE";
const std::string kNotExe = "PROG.EXE n'est pas un fichier .EXE.";
const std::string kSizes = SizeLine("12345", "6789");
// The comma behind the bracket is deliberate input: the stored percentage is cut after the first
// closing bracket and becomes "(45%)".
const std::string kGain = GainLine("5556", "(45%),");
const std::string kMsgAlready = " CAN'T PROCEED.  FILE PROG.EXE IS ALREADY COMPRESSED. ";
// Names PROG as it was typed, whereas the message for a compressed file carries the extension.
const std::string kMsgNotFound = " FILE PROG NOT FOUND. ";
const std::string kMsgNotExe = " CAN'T PROCEED.  THIS IS NOT AN EXE FILE. ";

// A text of blanks only gives an empty one; without that test, substr would throw on npos.
std::string StripLeft(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first);
}

TEST_F(ScanTest, PhrasesAndTheirPrecedence) {
  // On one row the order is already compressed, not found, not an EXE, sizes, gain, overlays,
  // EXEPACK, and only the first match acts; "assez efficace" sets the failure flag besides. Rows
  // are read downwards to row 20, and the first message or dialog phrase ends the scan: with sizes
  // on row 8 and "already compressed" on row 12, the sizes are kept and row 14 is not reached.
  // Later value rows overwrite earlier ones, so 10 and 20 replace 1 and 2.
  const std::vector<ScanCase> cases = {
      {"nothing", {}, Outcome::kSummary, "", "", "", "0", "", kFalse, "", ""},
      {"already compressed",
       {{5, kAlready}},
       Outcome::kMessage,
       kMsgAlready,
       "",
       "",
       "",
       "",
       kFalse,
       "",
       ""},
      {"not found, more letters behind",
       {{5, kNotFound}},
       Outcome::kMessage,
       kMsgNotFound,
       "",
       "",
       "",
       "",
       kFalse,
       "",
       ""},
      {"not found, at the row's end",
       {{5, std::string(63, '.') + "Fichier non trouv"}},
       Outcome::kMessage,
       kMsgNotFound,
       "",
       "",
       "",
       "",
       kFalse,
       "",
       ""},
      {"not an EXE file",
       {{5, kNotExe}},
       Outcome::kMessage,
       kMsgNotExe,
       "",
       "",
       "",
       "",
       kFalse,
       "",
       ""},
      {"sizes and gain",
       {{5, kSizes}, {6, kGain}},
       Outcome::kSummary,
       "",
       "12345",
       "6789",
       "5556",
       "(45%)",
       kFalse,
       "",
       ""},
      {"not worth it",
       {{5, kNotWorthItLine}},
       Outcome::kSummary,
       "",
       "",
       "",
       "0",
       "",
       kTrue,
       "",
       ""},
      {"overlays",
       {{5, OverlayLine("70000", "60000")}},
       Outcome::kDialog,
       "",
       "",
       "",
       "",
       "",
       kFalse,
       "70000",
       "60000"},
      {"exepack", {{5, kExepackLine}}, Outcome::kDialog, "", "", "", "", "", kFalse, "", ""},
      // One row, several phrases: the first of the order acts, the failure flag in any case.
      {"sizes before gain on a row",
       {{5, kSizes + " " + kGain}},
       Outcome::kSummary,
       "",
       "12345",
       "6789",
       "0",
       "",
       kFalse,
       "",
       ""},
      {"not worth it with gain",
       {{5, kGain + " assez efficace"}},
       Outcome::kSummary,
       "",
       "",
       "",
       "5556",
       "(45%)",
       kTrue,
       "",
       ""},
      {"not worth it with already compressed",
       {{5, "assez efficace " + kAlready}},
       Outcome::kMessage,
       kMsgAlready,
       "",
       "",
       "",
       "",
       kTrue,
       "",
       ""},
      {"already compressed before not found",
       {{5, kNotFound + " " + kAlready}},
       Outcome::kMessage,
       kMsgAlready,
       "",
       "",
       "",
       "",
       kFalse,
       "",
       ""},
      {"not found before not an EXE",
       {{5, kNotExe + " " + kNotFound}},
       Outcome::kMessage,
       kMsgNotFound,
       "",
       "",
       "",
       "",
       kFalse,
       "",
       ""},
      {"not an EXE before sizes",
       {{5, kSizes + " " + kNotExe}},
       Outcome::kMessage,
       kMsgNotExe,
       "",
       "",
       "",
       "",
       kFalse,
       "",
       ""},
      {"gain before overlays",
       {{5, GainLine("1", "2") + " Sa taille est de"}},
       Outcome::kSummary,
       "",
       "",
       "",
       "1",
       "2",
       kFalse,
       "",
       ""},
      {"overlays before exepack",
       {{5, OverlayLine("7", "6") + " avec EXEPACK (c) Microsoft"}},
       Outcome::kDialog,
       "",
       "",
       "",
       "",
       "",
       kFalse,
       "7",
       "6"},
      // Across rows: from the top; the first ending row stops the scan.
      {"sizes above, ending below",
       {{8, kSizes}, {12, kAlready}, {14, kNotWorthItLine}},
       Outcome::kMessage,
       kMsgAlready,
       "12345",
       "6789",
       "",
       "",
       kFalse,
       "",
       ""},
      {"ending above, sizes below",
       {{6, kNotExe}, {8, kSizes}},
       Outcome::kMessage,
       kMsgNotExe,
       "",
       "",
       "",
       "",
       kFalse,
       "",
       ""},
      {"lowest value row wins",
       {{5, SizeLine("1", "2")},
        {6, GainLine("3", "(4%)")},
        {7, SizeLine("10", "20")},
        {8, GainLine("30", "(40%)")}},
       Outcome::kSummary,
       "",
       "10",
       "20",
       "30",
       "(40%)",
       kFalse,
       "",
       ""},
      {"overlays above exepack",
       {{5, OverlayLine("7", "6")}, {6, kExepackLine}},
       Outcome::kDialog,
       "",
       "",
       "",
       "",
       "",
       kFalse,
       "7",
       "6"},
      // The texts as the tokens give them.
      {"percentage without bracket",
       {{5, GainLine("9", "45%")}},
       Outcome::kSummary,
       "",
       "",
       "",
       "9",
       "45%",
       kFalse,
       "",
       ""},
      {"percentage cut behind the first bracket",
       {{5, GainLine("9", "(45%)x)")}},
       Outcome::kSummary,
       "",
       "",
       "",
       "9",
       "(45%)",
       kFalse,
       "",
       ""},
      {"tokens counted from the first non-blank",
       {{5, "      " + SizeLine("100", "50")}},
       Outcome::kSummary,
       "",
       "100",
       "50",
       "0",
       "",
       kFalse,
       "",
       ""},
      {"tokens counted from the row's start",
       {{5, "Fichier: " + SizeLine("100", "50")}},
       Outcome::kSummary,
       "",
       "de",
       "\x85",
       "0",
       "",
       kFalse,
       "",
       ""},
      // Not recognised: other case, other bytes for the accents, rows below 20.
      {"upper and lower case variants",
       {{5, "PASSAGE DE 1 \x85 2"},
        {6, "gain: 3 octets (4%)"},
        {7, "FICHIER NON TROUV"},
        {8, "A D\x90J\xB7 \x90T\x90 COMPACT\x90"},
        {9, "N'EST PAS UN FICHIER .EXE."},
        {10, "Assez efficace"},
        {11, "sa taille est de 1 2 3"},
        {12, "avec exepack (c) microsoft"}},
       Outcome::kSummary,
       "",
       "",
       "",
       "0",
       "",
       kFalse,
       "",
       ""},
      {"accents in another code page",
       {{5, "a d\xE9j\xE0 \xE9t\xE9 compact\xE9"},
        {6, "a d\xC3\xA9j\xC3\xA0 \xC3\xA9t\xC3\xA9 compact\xC3\xA9"}},
       Outcome::kSummary,
       "",
       "",
       "",
       "0",
       "",
       kFalse,
       "",
       ""},
      {"row 20 is read",
       {{20, kAlready}},
       Outcome::kMessage,
       kMsgAlready,
       "",
       "",
       "",
       "",
       kFalse,
       "",
       ""},
      {"row 21 is not",
       {{21, kAlready}, {22, kSizes}, {23, kNotWorthItLine}},
       Outcome::kSummary,
       "",
       "",
       "",
       "0",
       "",
       kFalse,
       "",
       ""},
      {"phrase broken over two rows",
       {{5, std::string(75, ' ') + "Passa"}, {6, "ge de 1 \x85 2"}},
       Outcome::kSummary,
       "",
       "",
       "",
       "0",
       "",
       kFalse,
       "",
       ""},
  };
  // Values are picked by token position, not by meaning. "Passage de 100 \x85 50" gives tokens 3
  // and 5, 100 and 50; with "Fichier: " in front, the same positions hold "de" and \x85, and the
  // case expects just those. Leading blanks do not shift the count.
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    WriteFile("PROG.EXE", "MZ");
    // The child reads nothing, so the stuffed O and Enter wait in front of Esc. In an overlay case
    // the program takes those two out, and Esc is then the answer that stops it.
    Children({Child{.rows = c.rows, .typed = {kKeyEsc}}});
    int status = Run(" PROG");
    // Read straight from the program's globals, so a wrong token is found even when the outcome
    // does not display it.
    EXPECT_EQ(BeforeSizeText, c.before);
    // The summary right-justifies these two; the blanks it puts in front are not the scan's.
    EXPECT_EQ(StripLeft(AfterSizeText), c.after);
    EXPECT_EQ(StripLeft(ReductionText), c.reduction);
    EXPECT_EQ(PercentageText, c.percentage);
    // Checked for each outcome, since the flag is also set on a row where another phrase decides,
    // as in "not worth it with already compressed".
    EXPECT_EQ(FailureFlag, c.failure);
    // The title's place on the screen tells a summary from the other two outcomes, which must
    // leave it unwritten.
    bool summary = Text(10, 27, 11) == " SUMMARY:  ";
    switch (c.outcome) {
      case Outcome::kSummary:
        EXPECT_TRUE(summary);
        // Failure comes first: "not worth it" has no sizes either, yet gives 3 and not 7.
        // Otherwise a size that was not read gives 7, as with an empty screen, and two texts give
        // 0 even if they are not numbers, such as "de" and \x85.
        EXPECT_EQ(status, c.failure == kTrue                               ? 3
                          : c.before.empty() || StripLeft(c.after).empty() ? 7
                                                                           : 0);
        break;
      case Outcome::kMessage:
        EXPECT_FALSE(summary);
        // Compares only the message's own length, so the rest of the row is not examined here.
        EXPECT_EQ(Text(19, 1, static_cast<int>(c.message.size())), c.message);
        // 128 is the blink bit of a text attribute, added to the colour 79.
        EXPECT_EQ(Attr(19, 1), 79 + 128);
        EXPECT_EQ(status, 2);
        break;
      case Outcome::kDialog:
        EXPECT_FALSE(summary);
        // The overlay sizes are tokens 5 and 12 of their row; an EXEPACK row has none, so both are
        // expected empty there.
        EXPECT_EQ(CountedSizeText, c.counted);
        EXPECT_EQ(ExpectedSizeText, c.expected);
        // Stopping at the question is a normal end, unlike the messages, which give 2.
        EXPECT_EQ(status, 0);
        break;
    }
    // No outcome may start the compressor again; for the dialogs this also confirms that Esc was
    // taken as the answer to stop.
    EXPECT_EQ(launched.size(), 1u);
  }
}

}  // namespace
}  // namespace packdesk_test
