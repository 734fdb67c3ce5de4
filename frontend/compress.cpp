// SPDX-License-Identifier: MIT
#include "frontend/compress.h"

#include <string>

#include "frontend/access.h"
#include "frontend/compressor_scan.h"
#include "frontend/decompress.h"
#include "frontend/file_argument.h"
#include "frontend/file_dates.h"
#include "frontend/fitted_line.h"
#include "frontend/frame.h"
#include "frontend/launch.h"
#include "frontend/program_state.h"
#include "frontend/startup.h"
#include "toolkit/keyboard.h"

namespace packdesk {

namespace {

constexpr int16_t kSourceRow = kSizeRow;
constexpr int16_t kBeforeRow = kSizeRow + 1;
constexpr int16_t kAfterRow = kSizeRow + 2;
constexpr int16_t kReductionRow = kSizeRow + 3;
constexpr int16_t kDatedRow = 17;
constexpr int16_t kUnsuccessfulRow = 18;
constexpr int16_t kUnsuccessfulColumn = 35;

// What the compressor finds waiting: "O" stops it at its first question on the first run. A
// repeated run has an answer for each question it may ask: "N" goes on past the overlay question;
// the EXEPACK question, which follows it for a program that has both, gets "O" while the unpack
// offer may still be made (so that the run stops there and the offer comes up), else "N".
const std::string kFirstRunKeys = "O\r";
const std::string kRepeatRunKeysOffering = "N\rO\r";
const std::string kRepeatRunKeys = "N\rN\r";

void SaveDateTime() {
  int16_t handle = 0;
  int16_t result = 0;
  OpenForReading(FileServicesName, handle, result);
  if (result != 0) {  // nothing open: nothing to read or close
    SavedTimeText = "  :  :  ";
    SavedDateText = "  /  /  ";
    return;
  }
  ReadDateTime(handle);
  CloseFile(handle);
}

// The summary's status: a compression that did not pay, one whose report gave both sizes and
// whose compressor ended well, or a compressor that left no result.
ExitStatus SummaryStatus() {
  if (FailureFlag == kTrue) return ExitStatus::kUnsuccessful;
  bool sizes_read = !BeforeSizeText.empty() && !AfterSizeText.empty();
  return sizes_read && ChildExitCode == 0 ? ExitStatus::kFinished : ExitStatus::kNoResult;
}

// Puts blanks in front of the text until it is as long as `width`.
void RightJustify(std::string& text, size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
}

[[noreturn]] void Summary() {
  const ExitStatus status = SummaryStatus();
  MessageBox();
  if (ReductionText.empty()) ReductionText = "0";
  Print(FittedLine({{" SUMMARY:  "}, Name(FileName + ExeExtension), {" "}}, kBoxLineWidth),
        kSummaryHeadingRow, kBoxTextColumn, HiliteColor);
  if (ComMark == kTrue) {
    Print("   .COM file source:  " + ComSizeText + " bytes", kSourceRow, kBoxTextColumn,
          BrightColor);
  }
  if (ExepackMark == kTrue) {
    Print("   EXEPACKed source:  " + ExepackSizeText + " bytes", kSourceRow, kBoxTextColumn,
          BrightColor);
    Print("      Unpacked size:  " + BeforeSizeText + " bytes", kBeforeRow, kBoxTextColumn,
          BrightColor);
  } else {
    Print(" Before compression:  " + BeforeSizeText + " bytes", kBeforeRow, kBoxTextColumn,
          BrightColor);
  }
  if (!BeforeSizeText.empty()) {
    RightJustify(AfterSizeText, BeforeSizeText.size());
    RightJustify(ReductionText, BeforeSizeText.size());
  }
  Print("  After compression:  " + AfterSizeText + " bytes", kAfterRow, kBoxTextColumn,
        BrightColor);
  Print("     Size reduction:  " + ReductionText + " bytes " + PercentageText, kReductionRow,
        kBoxTextColumn, BrightColor);
  if (FailureFlag == kFalse) {
    Print(" File given original date and time", kDatedRow, kBoxTextColumn, BrightColor);
  } else {
    Print(" COMPRESSION WAS UNSUCCESSFUL. ", kUnsuccessfulRow, kUnsuccessfulColumn,
          static_cast<int16_t>(HiliteColor + kAttrBlink));
  }
  Print("", kNoticeRow, kNoticeColumn, PlainColor);
  ClosingSequence(status);
}

}  // namespace

void OpeningSteps() {
  if (FileName.empty()) UsageScreen();

  CursorVisibility = kFalse;
  PlaceCursor(kHeadingRow, kFirstColumn, CursorVisibility);
  WorkFrame();
  TitleLine();
  SpellProgramFile();
  FileServicesName = FileName + ExeExtension + '\0';
  AccessCheck(FileServicesName);
  SaveDateTime();
  if (ComPosition == 0 && SwitchPosition != 0) Decompression();

  std::string keys = kFirstRunKeys;
  StuffKeys(keys);
  CompressionRun();
}

void CompressionRun() {
  WorkFrame();
  // The read-only note, when it is shown, takes the heading row from its column on.
  const size_t heading_width = ReadOnlyFlag == kTrue ? kNoteColumn - 1 : kRowWidth;
  Print(FittedLine({{" COMPRESS "}, Name(FileName + ExeExtension), {" "}}, heading_width),
        kHeadingRow, kFirstColumn, HiliteColor);
  if (ReadOnlyFlag == kTrue) {
    Print(" File attributes changed from read-only. ", kHeadingRow, kNoteColumn, BrightColor);
    ReadOnlyFlag = kFalse;
  }
  CommandText = "LZEXE " + FileName + ExeExtension;
  Launch();
  DropWaitingKey();
  CompressorScreenScan();
  Summary();
}

void StuffRepeatRunKeys() {
  std::string keys = ExepackCheckFlag == kTrue ? kRepeatRunKeysOffering : kRepeatRunKeys;
  StuffKeys(keys);
}

}  // namespace packdesk
