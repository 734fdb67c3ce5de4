// SPDX-License-Identifier: MIT
#include "frontend/frame.h"

#include "frontend/file_dates.h"
#include "frontend/program_state.h"
#include "frontend/temporary.h"
#include "pc/dos/process.h"
#include "toolkit/keyboard.h"
#include "toolkit/strings.h"
#include "toolkit/video.h"

namespace packdesk {

namespace {

// Draws the fixed screen layout and carries out the endings of a run. Texts go through Print in
// the shared scheme colours, so SetColourScheme has to run before they can be seen. Both closing
// routines drop a waiting key and finish in GiveBackScreen, which does not return; they differ
// only in whether the file is dated first.
constexpr int16_t kPage = 0;
constexpr int16_t kFirstSeparatorRow = 2;
constexpr int16_t kWindowTop = 3;
constexpr int16_t kWindowBottom = 23;
constexpr int16_t kLastSeparatorRow = 24;
constexpr int16_t kFinalCursorRow = 24;

// The message box: DrawBox style 4 (single horizontal, double vertical lines).
constexpr int16_t kBoxStyle = 4;
// Inside the frame, columns 25 to 74 are free: a text from column 27 with 48 columns ends exactly
// on 74.
constexpr int16_t kBoxTop = 9;
constexpr int16_t kBoxLeft = 24;
constexpr int16_t kBoxBottom = 19;
constexpr int16_t kBoxRight = 75;

const std::string kTitleText = "   PACKDESK, v 3.00   ";

// Both rows are included, so the same row given twice clears that one row.
void Clear(int16_t attribute, int16_t top, int16_t bottom) {
  int16_t left = kFirstColumn;
  int16_t right = kScreenColumns;
  ClearWindow(attribute, top, left, bottom, right);
}

[[noreturn]] void GiveBackScreen(ExitStatus status) {
  ReleaseTemporaryFile();
  Clear(kAttrNormal, kTitleRow, kTitleRow);
  // PlaceCursor hides the cursor for any value but kTrue, so this comes before the call.
  CursorVisibility = kTrue;
  PlaceCursor(kFinalCursorRow, kFirstColumn, CursorVisibility);
  pc::dos::Terminate(static_cast<uint8_t>(NotRunFlag == kTrue ? ExitStatus::kNotRun : status));
}

}  // namespace

void Print(const std::string& text, int16_t row, int16_t column, int16_t attribute) {
  // This overwrites the working text that the split step also uses; take what is still needed from
  // it before printing.
  WorkingText = text;
  int16_t page = kPage;
  PrintAt(WorkingText, page, row, column, attribute);
}

void PrintError(const std::string& text) {
  // Adding works like setting bit 7 because both schemes' values are below 128: 79 becomes 207,
  // 112 becomes 240.
  Print(text, kErrorRow, kFirstColumn, static_cast<int16_t>(HiliteColor + kAttrBlink));
}

void WorkFrame() {
  Clear(kAttrNormal, kHeadingRow, kHeadingRow);
  Clear(kAttrWorkWindow, kWindowTop, kWindowBottom);
  Print(SeparatorLine, kFirstSeparatorRow, kFirstColumn, BrightColor);
  Print(SeparatorLine, kLastSeparatorRow, kFirstColumn, BrightColor);
  PlaceCursor(kHeadingRow, kFirstColumn, CursorVisibility);
}

void TitleLine() {
  WriteTitleLine(kTitleText);
}

void WriteTitleLine(const std::string& title) {
  std::string text = title;
  // The 22 characters of the regular title give (80 - 22) / 2 = column 29. A title has to stay
  // within 78 characters, or the column falls below 1.
  Print(text, kTitleRow, static_cast<int16_t>((kScreenColumns - TextLength(text)) / 2),
        HiliteColor);
}

void MessageBox() {
  int16_t fill = kAttrNormal;
  int16_t style = kBoxStyle;
  int16_t frame = BrightColor;
  int16_t page = kPage;
  int16_t top = kBoxTop;
  int16_t left = kBoxLeft;
  int16_t bottom = kBoxBottom;
  int16_t right = kBoxRight;
  DrawBox(fill, style, frame, page, top, left, bottom, right);
}

void DropWaitingKey() {
  int16_t shift = 0;
  int16_t scan = 0;
  int16_t character = 0;
  PollKey(shift, scan, character);
}

void RestoreDateTime() {
  StampFile(FileName + ExeExtension);
}

void ClosingSequence(ExitStatus status) {
  DropWaitingKey();
  RestoreDateTime();
  GiveBackScreen(status);
}

void ClosingWithoutRestore(ExitStatus status) {
  DropWaitingKey();
  GiveBackScreen(status);
}

}  // namespace packdesk
