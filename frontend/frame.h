// SPDX-License-Identifier: MIT
// PACKDESK's screen frame: the print step, the work frame, the title line, the message box, and
// the endings of a run (the closing sequence with its date-and-time restore).
#pragma once

#include <cstdint>
#include <string>

#include "frontend/exit_status.h"

namespace packdesk {

// Rows and columns of the fixed layout.
inline constexpr int16_t kFirstColumn = 1;
inline constexpr int16_t kScreenColumns = 80;
inline constexpr int16_t kHeadingRow = 1;
inline constexpr int16_t kNoteColumn = 30;  // the read-only note on the heading row
inline constexpr int16_t kOutputRow = 4;    // outside programs write from here
inline constexpr int16_t kBoxTextColumn = 27;
// Text rows of the message box: a summary's heading, the first row of a dialog's message, the
// first of a summary's size rows, and the Esc hint under a question.
inline constexpr int16_t kSummaryHeadingRow = 10;
inline constexpr int16_t kMessageRow = 11;
inline constexpr int16_t kSizeRow = 12;
inline constexpr int16_t kEscHintRow = 17;
inline constexpr int16_t kErrorRow = 19;
inline constexpr int16_t kNoticeRow = 23;
inline constexpr int16_t kNoticeColumn = 12;  // (80 - 56) / 2
inline constexpr int16_t kTitleRow = 25;

// Writes a text at a row and column of page 0 in an attribute, through the working text.
void Print(const std::string& text, int16_t row, int16_t column, int16_t attribute);
// The same, in HiliteColor with the blink bit, on the error row from column 1.
void PrintError(const std::string& text);

// Clears the heading row and the work window, draws both separator lines and leaves the cursor at
// row 1, column 1 with the current cursor visibility.
void WorkFrame();
// Writes the regular title line centred on row 25.
void TitleLine();
// Writes a title line text centred on row 25.
void WriteTitleLine(const std::string& title);
// Draws the message box over rows 9 to 19, columns 24 to 75.
void MessageBox();

// Takes one keystroke out of the type-ahead buffer when one is waiting.
void DropWaitingKey();
// Gives file name + ".EXE" the saved time and date; does nothing when it cannot.
void RestoreDateTime();

// Drops a waiting key, restores the file's date and time, blanks row 25, leaves the cursor
// visible on row 24 and ends the program. A run in which an outside program could not be run
// ends with kNotRun whatever the step that ends it found, since that step worked on what the
// missing program never made.
[[noreturn]] void ClosingSequence(ExitStatus status);
// The closing sequence without the date-and-time restore, for runs in which no file is to be
// dated.
[[noreturn]] void ClosingWithoutRestore(ExitStatus status);

}  // namespace packdesk
