// SPDX-License-Identifier: MIT
#include "frontend/com_that_is_exe.h"

#include <string>
#include <string_view>

#include "frontend/compress.h"
#include "frontend/fitted_line.h"
#include "frontend/frame.h"
#include "frontend/program_state.h"
#include "frontend/prompt.h"
#include "frontend/rename.h"
#include "frontend/screen_readback.h"
#include "phrases/comtoexe.h"
#include "toolkit/strings.h"

namespace packdesk {

namespace {

// Deals with a COM file that the converter reports to be an EXE file already. ComExeCheck looks
// for that message on the screen and returns at once when it is absent; otherwise it asks whether
// to rename the file. Y renames it and goes on to the opening steps, while another answer ends the
// run with the name unchanged.
constexpr int16_t kQuestionRow = 15;

// The longer of the two answer words, written right behind the prompt.
constexpr std::string_view kRenameAnswer = " RENAME ";

}  // namespace

void ComExeCheck() {
  // Has to run before the message box is drawn, which could cover the converter's output.
  if (!PhraseOnRows(phrases::comtoexe::kAlreadyExe, kLastScannedRow)) return;

  MessageBox();
  Print(FittedLine({{"Although "}, Name(BaseName), {" is designated a .COM file"}}, kBoxLineWidth),
        kMessageRow + 1, kBoxTextColumn, BrightColor);
  Print("it actually appears to be an .EXE file (has", kMessageRow + 2, kBoxTextColumn,
        BrightColor);
  Print(".EXE-style header).  Shall I rename it", kMessageRow + 3, kBoxTextColumn, BrightColor);
  // The prompt gives up 8 columns, the length of " RENAME ", so that either answer fits behind it.
  std::string prompt = FittedLine({Name(BaseName + ExeExtension), {" and compress it? (Y/N) "}},
                                  kBoxLineWidth - kRenameAnswer.size());
  Print(prompt, kQuestionRow, kBoxTextColumn, BrightColor);
  const auto answer_column = static_cast<int16_t>(kBoxTextColumn + TextLength(prompt));
  CursorVisibility = kTrue;
  PlaceCursor(kQuestionRow, answer_column, CursorVisibility);
  Print("(or press ESC to quit)", kEscHintRow, kBoxTextColumn, BrightColor);

  if (WaitForAnswer() != kScanY) {
    Print(" QUIT ", kQuestionRow, answer_column, HiliteColor);
    ClosingSequence(ExitStatus::kFinished);
  }
  Print(std::string(kRenameAnswer), kQuestionRow, answer_column, HiliteColor);
  RenameOrReport(FullComName, BaseName + ExeExtension);
  FileName = BaseName;
  OpeningSteps();
}

}  // namespace packdesk
