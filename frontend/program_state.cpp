// SPDX-License-Identifier: MIT
#include "frontend/program_state.h"

#include "frontend/frame.h"
#include "pc/bios/video.h"

namespace packdesk {

namespace {

// Holds the values that the steps of a run share, and turns the display type into colours and a
// cursor shape. ResetState comes first; DisplayMode must be set after it, since the reset zeroes
// it, and before SetColourScheme, which reads it. PlaceCursor and ShowCursor then use the chosen
// cursor lines.
constexpr char kSingleHorizontal = static_cast<char>(0xC4);  // code page 437: ─

// The colour scheme of one display type.
struct ColourScheme {
  int16_t hilite;
  int16_t bright;
  int16_t plain;
  // First and last scan line of the cursor within a character cell, as the BIOS takes them.
  int16_t cursor_top;
  int16_t cursor_bottom;
};

// An attribute is background times 16 plus foreground: 79 is 4 * 16 + 15, and 112 is 7 * 16 + 0.
constexpr ColourScheme kColourScheme = {79, 12, 7, 6, 7};         // bright white on red, light red
constexpr ColourScheme kMonochromeScheme = {112, 15, 7, 11, 13};  // reverse video, bright

}  // namespace

int16_t FailureFlag;
int16_t OverlayCheckFlag;
int16_t ExepackCheckFlag;
int16_t ReadOnlyFlag;
int16_t ComMark;
int16_t ExepackMark;
int16_t NotRunFlag;

std::string SeparatorLine;
int16_t DisplayMode;
int16_t HiliteColor;
int16_t BrightColor;
int16_t PlainColor;
int16_t CursorTop;
int16_t CursorBottom;
int16_t CursorVisibility;

int16_t SwitchPosition;
std::string FileName;
std::string ExeExtension;
int16_t ComPosition;
std::string FullComName;
std::string BaseName;
std::string FileServicesName;
std::string CommandText;
int16_t ChildExitCode;

std::string SavedTimeText;
std::string SavedDateText;

int16_t TemporaryClaimed;
pc::dos::FileIdentity TemporaryIdentity;

std::string BeforeSizeText;
std::string AfterSizeText;
std::string ReductionText;
std::string PercentageText;
std::string CountedSizeText;
std::string ExpectedSizeText;
std::string ComSizeText;
std::string ExepackSizeText;

std::string WorkingText;
std::string SplitDelimiter;
std::array<std::string, kTokenSlots> TokenArray;
int16_t TokenCount;
int16_t TokenMaximum;

void ResetState() {
  FailureFlag = kFalse;
  // These two start true because they are permissions; OverlayWarning withdraws its own once the
  // user chooses to go on.
  OverlayCheckFlag = kTrue;
  ExepackCheckFlag = kTrue;
  ReadOnlyFlag = kFalse;
  ComMark = kFalse;
  ExepackMark = kFalse;
  NotRunFlag = kFalse;

  SeparatorLine.assign(static_cast<size_t>(kScreenColumns), kSingleHorizontal);
  DisplayMode = 0;
  // Attribute 0 is black on black, so texts in these colours stay invisible until SetColourScheme
  // has run.
  HiliteColor = BrightColor = PlainColor = 0;
  CursorTop = CursorBottom = 0;
  CursorVisibility = 0;

  TemporaryClaimed = kFalse;
  TemporaryIdentity = {};
  SwitchPosition = 0;
  ComPosition = 0;
  ChildExitCode = 0;
  // A new shared text has to join this list, or it keeps its value across a reset; texts that
  // start out filled are set separately.
  for (std::string* text :
       {&FileName, &FullComName, &BaseName, &FileServicesName, &CommandText, &SavedTimeText,
        &SavedDateText, &BeforeSizeText, &AfterSizeText, &ReductionText, &PercentageText,
        &CountedSizeText, &ExpectedSizeText, &ComSizeText, &ExepackSizeText, &WorkingText}) {
    text->clear();
  }
  ExeExtension = ".EXE";
  SplitDelimiter.assign(1, ' ');
  for (std::string& token : TokenArray) token.clear();
  TokenCount = 0;
  TokenMaximum = 0;
}

void SetColourScheme() {
  // Modes 0 and 1 (an adapter with its own BIOS, or 40 columns) are colour adapters: they get the
  // colour scheme rather than attributes of 0, which would be black on black.
  const ColourScheme& scheme = DisplayMode == kModeMonochrome ? kMonochromeScheme : kColourScheme;
  HiliteColor = scheme.hilite;
  BrightColor = scheme.bright;
  PlainColor = scheme.plain;
  CursorTop = scheme.cursor_top;
  CursorBottom = scheme.cursor_bottom;
}

void PlaceCursor(int16_t row, int16_t column, int16_t visibility) {
  uint8_t top = static_cast<uint8_t>(CursorTop);
  // The hidden bit travels in the start line's byte, so the shape's own lines stay unchanged and
  // the position below is still set.
  if (visibility != kTrue) top |= pc::bios::kCursorHidden;
  pc::bios::SetCursorShape(top, static_cast<uint8_t>(CursorBottom));
  // The BIOS counts from 0: row 25, column 80 becomes 24, 79.
  pc::bios::SetCursorPosition(0, static_cast<uint8_t>(row - 1), static_cast<uint8_t>(column - 1));
}

// Leaves CursorVisibility alone, so a later PlaceCursor given that value can hide the cursor
// again.
void ShowCursor() {
  pc::bios::SetCursorShape(static_cast<uint8_t>(CursorTop), static_cast<uint8_t>(CursorBottom));
}

}  // namespace packdesk
