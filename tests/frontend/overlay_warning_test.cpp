// SPDX-License-Identifier: MIT
// The overlay warning: its screen, every kind of key, the waiting keys it takes out, and the
// second compressor run that follows "continue".
#include <gtest/gtest.h>

#include "frontend/program_state.h"
#include "packdesk_fixture.h"

namespace packdesk {
namespace {

using test::Child;
using test::kKeyA;
using test::kKeyEsc;
using test::kKeyF1;
using test::kKeyLowerN;
using test::kKeyLowerY;
using test::kKeyN;
using test::kKeySpace;
using test::kKeyY;
using test::OverlayLine;
using test::Pad;
using test::Screenshot;

using OverlayTest = test::PackdeskTest;

// Plays whole runs in which the compressor's first screen reports overlays, so that the program
// asks whether to stop. A scripted first child writes that report, keys come either early through
// the child or later through the host's prompt queue, and a second child stands ready in case the
// answer is to continue. The number of launches then tells which way the answer went. The text is
// 23 characters long and starts at column 27, which puts the answer at column 50.
const std::string kPrompt = "Should I stop? (Y/N):  ";

// The compressor's first run, which stops at its question about the overlays.
Child OverlayRun(int reads = 2, std::vector<uint16_t> typed = {}) {
  // The default two reads take the stuffed O and Enter, leaving the buffer empty at the end of the
  // run; with fewer reads they stay in front of whatever is in `typed`.
  return Child{.lines = {"LZEXE stand-in", OverlayLine("70000", "60000")},
               .reads = reads,
               .typed = std::move(typed)};
}

// Sizes and gain are what the scan needs for a full summary, and the two reads take the N and
// Enter stuffed for the second run.
Child CompressingRun() {
  return Child{.lines = {test::SizeLine("70000", "41000"), test::GainLine("29000", "(41%)")},
               .reads = 2};
}

// True when `cells` shows the first few characters of `text` and blanks after them, as the
// screen does while the text is being written.
bool PartlyWritten(const std::string& cells, const std::string& text) {
  // Tries each length from nothing to the whole text, so a screen caught halfway through " QUIT "
  // passes, but a foreign character such as an echoed key does not.
  for (size_t written = 0; written <= text.size(); ++written) {
    if (cells == text.substr(0, written) + std::string(text.size() - written, ' ')) return true;
  }
  return false;
}

// The keys are delivered one by one, each only after the program has gone back to waiting, so
// ignored keys can precede the one that answers.
struct KeyCase {
  std::string name;
  std::vector<uint16_t> keys;  // typed at the prompt
  bool goes_on;
};

TEST_F(OverlayTest, EveryKindOfKey) {
  const std::vector<KeyCase> cases = {
      {"Y", {kKeyY}, false},
      {"y", {kKeyLowerY}, false},
      {"Esc", {kKeyEsc}, false},
      {"N", {kKeyN}, true},
      {"n", {kKeyLowerN}, true},
      {"Enter, then Esc", {test::kKeyEnter, kKeyEsc}, false},
      {"space, then N", {kKeySpace, kKeyN}, true},
      {"F1 and a letter, then y", {kKeyF1, kKeyA, kKeyLowerY}, false},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Without a new machine and an empty launch list, screens and launches of the previous case
    // would satisfy the checks below.
    Fresh();
    WriteFile("PROG.EXE", "MZ overlays");
    SetStamp("PROG.EXE", 1993, 7, 1, 8, 30, 0);
    Children({OverlayRun(), CompressingRun()});
    host.AtPrompt(c.keys);
    EXPECT_EQ(Run(" PROG"), 0);

    const std::string answer = c.goes_on ? " CONTINUE " : " QUIT ";
    // The answer is part of the text searched for, so this finds the first screen on which it is
    // complete, with the dialog still around it.
    std::optional<Screenshot> dialog = Shown(16, 27, kPrompt + answer);
    ASSERT_TRUE(dialog.has_value());
    EXPECT_EQ(dialog->Text(11, 25, 50), Pad("  This file seems to use overlays. 70000", 50));
    EXPECT_EQ(dialog->Text(12, 25, 50), Pad("  bytes were counted; I expected 60000 bytes.", 50));
    EXPECT_EQ(dialog->Text(13, 25, 50), Pad("", 50));
    EXPECT_EQ(dialog->Text(14, 25, 50),
              Pad("  Compression might work if difference is small.", 50));
    EXPECT_EQ(dialog->Text(15, 25, 50), Pad("", 50));
    EXPECT_EQ(dialog->Text(17, 25, 50), Pad("", 50));
    EXPECT_EQ(dialog->Attr(11, 27), 12);
    EXPECT_EQ(dialog->Attr(16, 27), 12);
    // Column 50 is the first cell of the answer, which has its own colour next to the question's
    // 12.
    EXPECT_EQ(dialog->Attr(16, 50), 79);
    // While it waited the cursor stood behind the question, shown; nothing was echoed.
    std::optional<Screenshot> waiting = Shown(16, 27, kPrompt + "          ");
    ASSERT_TRUE(waiting.has_value());
    // Looks at every saved screen that holds the question: columns 50 to 59 may show only blanks
    // or a beginning of the answer. Ten cells fit " CONTINUE " exactly, and " QUIT " is padded to
    // them.
    for (const Screenshot& screen : host.screens) {
      if (screen.Text(16, 27, 23) != kPrompt) continue;
      EXPECT_TRUE(PartlyWritten(screen.Text(16, 50, 10), Pad(answer, 10))) << screen.Row(16);
    }
    EXPECT_TRUE(WaitingKeys().empty());

    // Continuing launches the same command again, this time with N stuffed in place of O; quitting
    // leaves one launch and the question on the screen.
    if (c.goes_on) {
      ASSERT_EQ(launched.size(), 2u);
      EXPECT_EQ(launched[1].tail, "/C LZEXE PROG.EXE");
      EXPECT_EQ(launched[1].keys_read,
                (std::vector<uint16_t>{test::kStuffedN, test::kStuffedEnter}));
      EXPECT_EQ(launched[1].Row(1), Pad(" COMPRESS PROG.EXE ", 80));
      EXPECT_FALSE(launched[1].cursor_visible);  // the prompt did not change the visibility
      EXPECT_EQ(Text(14, 27, 33), "  After compression:  41000 bytes");
      EXPECT_EQ(OverlayCheckFlag, kFalse);
    } else {
      EXPECT_EQ(launched.size(), 1u);
      EXPECT_EQ(Text(16, 27, 29), kPrompt + " QUIT ");
      EXPECT_EQ(Row(25), std::string(80, ' '));
      EXPECT_EQ(OverlayCheckFlag, kTrue);
    }
    EXPECT_EQ(ReadFile("PROG.EXE"), "MZ overlays");
    EXPECT_EQ(Stamp("PROG.EXE"), "1993-07-01 08:30:00");
  }
}

// Splits the keys by the moment they arrive, since keys in the buffer are used up before the host
// types any of `at_prompt`.
struct WaitingCase {
  std::string name;
  int reads;                    // of the stuffed "O" and Enter
  std::vector<uint16_t> typed;  // while the compressor ran
  std::vector<uint16_t> at_prompt;
  bool goes_on;
};

// Two keys are discarded before the question is answered. With O, Enter and an early Y waiting, O
// and Enter go and Y answers, so the run stops. With only Y waiting, Y is discarded and the N
// typed at the prompt continues.
TEST_F(OverlayTest, OneKeyAfterTheRunAndOneWhenTheDialogOpensAreTakenOut) {
  const std::vector<WaitingCase> cases = {
      {"O and Enter left over", 0, {}, {kKeyN}, true},
      {"O and Enter left over, then Y typed early", 0, {kKeyY}, {}, false},
      {"one early key", 2, {kKeyY}, {kKeyN}, true},
      {"two early keys", 2, {kKeyY, kKeyEsc}, {kKeyN}, true},
      {"a third early key answers", 2, {kKeyA, kKeySpace, kKeyLowerN}, {}, true},
      {"an ignored third early key", 2, {kKeyA, kKeySpace, kKeyF1}, {kKeyEsc}, false},
  };
  for (const WaitingCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    WriteFile("PROG.EXE", "MZ");
    Children({OverlayRun(c.reads, c.typed), CompressingRun()});
    host.AtPrompt(c.at_prompt);
    EXPECT_EQ(Run(" PROG"), 0);
    EXPECT_EQ(launched.size(), c.goes_on ? 2u : 1u);
    EXPECT_TRUE(WaitingKeys().empty());
  }
}

// The first answer turns the overlay check off, so the same row in the second run must lead
// neither to another question nor away from the sizes below it.
TEST_F(OverlayTest, SecondRunPassesTheOverlayRowBy) {
  WriteFile("PROG.EXE", "MZ");
  Child second = CompressingRun();
  second.lines.insert(second.lines.begin(), OverlayLine("70000", "60000"));
  Children({OverlayRun(), second});
  host.AtPrompt({kKeyN});
  EXPECT_EQ(Run(" PROG"), 0);
  ASSERT_EQ(launched.size(), 2u);
  EXPECT_EQ(Text(10, 27, 20), " SUMMARY:  PROG.EXE ");
  EXPECT_EQ(Text(13, 27, 33), " Before compression:  70000 bytes");
}

}  // namespace
}  // namespace packdesk
