// SPDX-License-Identifier: MIT
// PACKDESK's program-wide state: the flags, texts and numbers every step of a run shares, the
// colour scheme chosen from the display type, and the one way the cursor is placed.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "pc/dos/claimed_file.h"

namespace packdesk {

// Every flag holds one of these two values and is compared against them.
inline constexpr int16_t kTrue = 1;
inline constexpr int16_t kFalse = 0;

// The display mode VideoMode reports for a monochrome display (bits 4-5 of the BIOS equipment
// word); every other mode gets the colour scheme.
inline constexpr int16_t kModeMonochrome = 3;

// Fixed text attributes (low nibble foreground, high nibble background).
inline constexpr int16_t kAttrNormal = 7;       // light grey on black
inline constexpr int16_t kAttrWorkWindow = 11;  // light cyan on black
inline constexpr int16_t kAttrBlink = 128;      // added to an attribute: the text blinks

inline constexpr size_t kTokenSlots = 21;  // elements 0 to 20; element 0 is never filled

// Flags.
extern int16_t FailureFlag;       // the compressor said compression did not pay
extern int16_t OverlayCheckFlag;  // the overlay warning may still be shown
extern int16_t ExepackCheckFlag;  // the EXEPACK question may still be asked
extern int16_t ReadOnlyFlag;      // the access check cleared a read-only attribute
extern int16_t ComMark;           // the run started from a COM file
extern int16_t ExepackMark;       // the unpacker has run
extern int16_t NotRunFlag;        // an outside program could not be run

// Display and cursor.
extern std::string SeparatorLine;  // 80 single horizontal lines
extern int16_t DisplayMode;
extern int16_t HiliteColor;
extern int16_t BrightColor;
extern int16_t PlainColor;
extern int16_t CursorTop;
extern int16_t CursorBottom;
extern int16_t CursorVisibility;  // 0 hidden, 1 shown

// The command line and the names made from it.
extern int16_t SwitchPosition;        // 1-based position of " /U", 0 when absent
extern std::string FileName;          // the name worked on, without its extension
extern std::string ExeExtension;      // ".EXE", as the program's file spells it
extern int16_t ComPosition;           // 1-based position of ".COM" in the file name, 0 when absent
extern std::string FullComName;       // the COM file's name as the command line gave it
extern std::string BaseName;          // the COM file's name up to its ".COM"
extern std::string FileServicesName;  // file name + its extension + a zero byte
extern std::string CommandText;       // what the command interpreter is asked to run
extern int16_t ChildExitCode;         // the exit code of the last outside program run

// The processed file's date and time, read once and written back at the end.
extern std::string SavedTimeText;  // hh:mm:ss
extern std::string SavedDateText;  // mm/dd/yy

// The decompressor's temporary file while this run holds its name, and which file that is.
extern int16_t TemporaryClaimed;
extern pc::dos::FileIdentity TemporaryIdentity;

// Size texts, as the outside programs printed them or as measured.
extern std::string BeforeSizeText;
extern std::string AfterSizeText;
extern std::string ReductionText;
extern std::string PercentageText;
extern std::string CountedSizeText;
extern std::string ExpectedSizeText;
extern std::string ComSizeText;
extern std::string ExepackSizeText;

// The split step's shared values: the working text (also what the print step writes), the
// delimiter, the token array and the count and maximum of the last split.
extern std::string WorkingText;
extern std::string SplitDelimiter;
extern std::array<std::string, kTokenSlots> TokenArray;
extern int16_t TokenCount;
extern int16_t TokenMaximum;

// Gives every value above its starting value.
void ResetState();

// Sets HiliteColor, BrightColor, PlainColor, CursorTop and CursorBottom from DisplayMode.
void SetColourScheme();

// Puts the cursor on a row and column (1-based), shown when visibility is 1, with the scheme's
// cursor shape.
void PlaceCursor(int16_t row, int16_t column, int16_t visibility);
// Shows the cursor where it stands, with the scheme's cursor shape.
void ShowCursor();

}  // namespace packdesk
