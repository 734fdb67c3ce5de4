// SPDX-License-Identifier: MIT
#include "frontend/compressor_scan.h"

#include <string_view>

#include "frontend/exepack_detour.h"
#include "frontend/fitted_line.h"
#include "frontend/frame.h"
#include "frontend/overlay_warning.h"
#include "frontend/program_state.h"
#include "frontend/screen_readback.h"
#include "frontend/split_step.h"
#include "phrases/lzexe.h"

namespace packdesk {

namespace {

namespace lz = phrases::lzexe;

// Ends with kRefused, so a calling script sees 2, and never returns: EndOnRefusal comes back only
// when no phrase matched.
[[noreturn]] void EndWithMessage(const std::string& message) {
  PrintError(message);
  ClosingSequence(ExitStatus::kRefused);
}

// SplitStep takes its input from WorkingText and leaves the words in TokenArray, both shared, so
// the wanted tokens are copied out before the next split.
void Split(const std::string& row) {
  WorkingText = row;
  SplitStep();
}

// A refusal or a failure of the compressor on the row: the run ends with its message.
void EndOnRefusal(const std::string& text) {
  const std::string program = FileName + ExeExtension;
  if (RowHolds(text, lz::kAlreadyCompressed)) {
    EndWithMessage(FittedLine(
        {{" CAN'T PROCEED.  FILE "}, Name(program), {" IS ALREADY COMPRESSED. "}}, kRowWidth));
  } else if (RowHolds(text, lz::kNotFound)) {
    EndWithMessage(FittedLine({{" FILE "}, Name(FileName), {" NOT FOUND. "}}, kRowWidth));
  } else if (RowHolds(text, lz::kNotExe)) {
    EndWithMessage(" CAN'T PROCEED.  THIS IS NOT AN EXE FILE. ");
  } else if (RowHolds(text, lz::kTooLarge)) {
    EndWithMessage(FittedLine(
        {{" CAN'T PROCEED.  FILE "}, Name(program), {" IS LARGER THAN ANY DOS PROGRAM. "}},
        kRowWidth));
  } else if (RowHolds(text, lz::kHardLinks)) {
    EndWithMessage(FittedLine(
        {{" CAN'T PROCEED.  FILE "}, Name(program), {" HAS OTHER HARD LINKS. "}}, kRowWidth));
  } else if (RowHolds(text, lz::kOutOfMemory)) {
    // Running out of memory is no refusal of the file, so this bypasses EndWithMessage and ends
    // with kNoResult (7) instead of kRefused (2).
    PrintError(" LZEXE RAN OUT OF MEMORY.  THE FILE WAS NOT COMPRESSED. ");
    ClosingSequence(ExitStatus::kNoResult);
  }
}

}  // namespace

void CompressorScreenScan() {
  for (int16_t row = kFirstScannedRow; row <= kLastScannedRow; ++row) {
    std::string text = ReadRow(row);
    // Only noted here: the scan goes on so that size rows are still collected, and the summary
    // turns the flag into kUnsuccessful.
    if (RowHolds(text, lz::kNotWorthIt)) FailureFlag = kTrue;
    EndOnRefusal(text);
    if (RowHolds(text, lz::kSizeLine)) {
      Split(text);
      BeforeSizeText = TokenArray[lz::kBeforeSizeToken];
      AfterSizeText = TokenArray[lz::kAfterSizeToken];
    } else if (RowHolds(text, lz::kGainLine)) {
      Split(text);
      ReductionText = TokenArray[lz::kReductionToken];
      PercentageText = TokenArray[lz::kPercentageToken];
      size_t bracket = PercentageText.find(')');
      // Drops whatever is attached behind the bracket: "(40%)." becomes "(40%)". With the bracket
      // last, erase starts at the text's end and removes nothing.
      if (bracket != std::string::npos) PercentageText.erase(bracket + 1);
    } else if (RowHolds(text, lz::kOverlayLine) && OverlayCheckFlag == kTrue) {
      Split(text);
      CountedSizeText = TokenArray[lz::kCountedSizeToken];
      ExpectedSizeText = TokenArray[lz::kExpectedSizeToken];
      OverlayWarning();
    } else if (RowHolds(text, lz::kExepack) && ExepackCheckFlag == kTrue) {
      // ExepackQuestion clears ExepackCheckFlag before it starts the compressor again, so the same
      // phrase on the next screen is passed over and that run can reach its summary.
      ExepackQuestion();
    }
  }
}

}  // namespace packdesk
