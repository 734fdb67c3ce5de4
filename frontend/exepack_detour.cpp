// SPDX-License-Identifier: MIT
#include "frontend/exepack_detour.h"

#include <string>
#include <string_view>

#include "frontend/compress.h"
#include "frontend/file_argument.h"
#include "frontend/fitted_line.h"
#include "frontend/frame.h"
#include "frontend/launch.h"
#include "frontend/program_state.h"
#include "frontend/prompt.h"
#include "frontend/rename.h"
#include "frontend/screen_readback.h"
#include "frontend/sizes.h"
#include "frontend/split_step.h"
#include "frontend/taken_name.h"
#include "phrases/upackexe.h"
#include "toolkit/keyboard.h"

namespace packdesk {

namespace {

constexpr int16_t kQuestionRow = 16;
constexpr int16_t kAnswerColumn = 59;  // right behind "Should I unpack it now? (Y/N):  "

constexpr uint16_t kWarningSeconds = 5;
constexpr std::string_view kNotDone = "UNPACKED";

void InternalOverlayWarning() {
  MessageBox();
  Print("Internal overlays detected.  " + CountedSizeText + " bytes", kMessageRow, kBoxTextColumn,
        BrightColor);
  Print("were counted, but I expected " + ExpectedSizeText + " bytes.", kMessageRow + 1,
        kBoxTextColumn, BrightColor);
  Print("Since Ver. 1.0 of UPACKEXE does not allow", kMessageRow + 2, kBoxTextColumn, BrightColor);
  Print("copying of internal overlays, your program", kMessageRow + 3, kBoxTextColumn, BrightColor);
  Print("might not work correctly.", kMessageRow + 4, kBoxTextColumn, BrightColor);
  Print("Proceeding now with LZEXE compression.", kMessageRow + 6, kBoxTextColumn, BrightColor);
  uint16_t seconds = kWarningSeconds;
  Pause(seconds);
}

// Runs the unpacker, keeps the packed copy as .OPK, warns of internal overlays, dates the
// unpacked file and compresses it. The unpacker keeps the packed program under .OLD, which is
// then renamed to .OPK: neither name may be a file of the user's. The keys for the compressor's
// second run are stuffed once the unpacker has ended, so that the key taken after its run is
// never one of them.
[[noreturn]] void Unpack() {
  WorkFrame();
  Print(FittedLine({{" UNPACK "}, Name(FileName), {" with UPACKEXE "}}, kRowWidth), kHeadingRow,
        kFirstColumn, HiliteColor);
  const std::string program = FileName + ExeExtension;
  const std::string packed = FileName + Extension(".OLD");
  const std::string kept = FileName + Extension(".OPK");
  RefuseTakenName(packed, program, kNotDone);
  RefuseTakenName(kept, program, kNotDone);
  CommandText = "UPACKEXE " + program;
  Launch();
  RenameOrReport(packed, kept);
  ExepackSizeText = SizeText(MeasureFile(kept));
  ExepackMark = kTrue;
  DropWaitingKey();
  for (int16_t row = kFirstScannedRow; row <= kLastScannedRow; ++row) {
    std::string text = ReadRow(row);
    if (!RowHolds(text, phrases::upackexe::kOverlayLine)) continue;
    WorkingText = text;
    SplitStep();
    CountedSizeText = TokenArray[phrases::upackexe::kCountedSizeToken];
    ExpectedSizeText = TokenArray[phrases::upackexe::kExpectedSizeToken];
    InternalOverlayWarning();
  }
  RestoreDateTime();
  StuffRepeatRunKeys();
  CompressionRun();
}

}  // namespace

void ExepackQuestion() {
  MessageBox();
  DropWaitingKey();
  Print("File seems to have been previously compressed", kMessageRow, kBoxTextColumn, BrightColor);
  Print("with Microsoft's EXEPACK.  Unpacking it first", kMessageRow + 1, kBoxTextColumn,
        BrightColor);
  Print("with T. Varnode's UPACKEXE will allow LZEXE to", kMessageRow + 2, kBoxTextColumn,
        BrightColor);
  Print("compress it even more.", kMessageRow + 3, kBoxTextColumn, BrightColor);
  Print("(or press ESC to quit)", kEscHintRow, kBoxTextColumn, BrightColor);
  Print("Should I unpack it now? (Y/N):  ", kQuestionRow, kBoxTextColumn, BrightColor);
  CursorVisibility = kTrue;
  PlaceCursor(kQuestionRow, kAnswerColumn, CursorVisibility);

  int16_t answer = WaitForAnswer();
  if (answer == kScanEsc) {
    Print(" QUIT ", kQuestionRow, kAnswerColumn, HiliteColor);
    ClosingSequence(ExitStatus::kFinished);
  }
  Print(answer == kScanN ? " DON'T UNPACK " : " UNPACK ", kQuestionRow, kAnswerColumn, HiliteColor);
  ExepackCheckFlag = kFalse;
  if (answer == kScanN) {
    StuffRepeatRunKeys();
    CompressionRun();
  }
  Unpack();
}

}  // namespace packdesk
