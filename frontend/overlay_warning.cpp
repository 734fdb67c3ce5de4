// SPDX-License-Identifier: MIT
#include "frontend/overlay_warning.h"

#include <string>

#include "frontend/compress.h"
#include "frontend/frame.h"
#include "frontend/program_state.h"
#include "frontend/prompt.h"

namespace packdesk {

namespace {

constexpr int16_t kQuestionRow = 16;
constexpr int16_t kAnswerColumn = 50;  // right behind "Should I stop? (Y/N):  "

}  // namespace

void OverlayWarning() {
  MessageBox();
  DropWaitingKey();
  Print("This file seems to use overlays. " + CountedSizeText, kMessageRow, kBoxTextColumn,
        BrightColor);
  Print("bytes were counted; I expected " + ExpectedSizeText + " bytes.", kMessageRow + 1,
        kBoxTextColumn, BrightColor);
  Print("Compression might work if difference is small.", kMessageRow + 3, kBoxTextColumn,
        BrightColor);
  Print("Should I stop? (Y/N):  ", kQuestionRow, kBoxTextColumn, BrightColor);
  // Shown for this prompt only: the cursor visibility value stays as it is.
  PlaceCursor(kQuestionRow, kAnswerColumn, kTrue);

  if (WaitForAnswer() != kScanN) {
    Print(" QUIT ", kQuestionRow, kAnswerColumn, HiliteColor);
    ClosingSequence(ExitStatus::kFinished);
  }
  Print(" CONTINUE ", kQuestionRow, kAnswerColumn, HiliteColor);
  OverlayCheckFlag = kFalse;
  StuffRepeatRunKeys();
  CompressionRun();
}

}  // namespace packdesk
