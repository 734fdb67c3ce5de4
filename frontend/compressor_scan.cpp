#include "frontend/compressor_scan.h"

#include <string_view>

#include "frontend/exepack_detour.h"
#include "frontend/fitted_line.h"
#include "frontend/frame.h"
#include "frontend/overlay_warning.h"
#include "frontend/program_state.h"
#include "frontend/screen_readback.h"
#include "frontend/split_step.h"

namespace packdesk {

namespace {

// The compressor's phrases, in code page 437 (82h é, 85h à).
constexpr std::string_view kAlreadyCompressed = "a d\x82j\x85 \x82t\x82 compact\x82";
constexpr std::string_view kNotFound = "Fichier non trouv";
constexpr std::string_view kNotExe = "n'est pas un fichier .EXE.";
constexpr std::string_view kSizeLine = "Passage de";
constexpr std::string_view kGainLine = "Gain:";
constexpr std::string_view kNotWorthIt = "assez efficace";
constexpr std::string_view kOverlayLine = "Sa taille est de";
constexpr std::string_view kExepackLine = "avec EXEPACK (c) Microsoft";

// Token positions in the compressor's rows.
constexpr size_t kBeforeSizeToken = 3;
constexpr size_t kAfterSizeToken = 5;
constexpr size_t kReductionToken = 2;
constexpr size_t kPercentageToken = 4;
constexpr size_t kCountedSizeToken = 5;
constexpr size_t kExpectedSizeToken = 12;

bool Holds(const std::string& row, std::string_view phrase) {
  return row.find(phrase) != std::string::npos;
}

[[noreturn]] void EndWithMessage(const std::string& message) {
  PrintError(message);
  ClosingSequence(ExitStatus::kRefused);
}

void Split(const std::string& row) {
  WorkingText = row;
  SplitStep();
}

}  // namespace

void CompressorScreenScan() {
  for (int16_t row = kFirstScannedRow; row <= kLastScannedRow; ++row) {
    std::string text = ReadRow(row);
    if (Holds(text, kNotWorthIt)) FailureFlag = kTrue;
    if (Holds(text, kAlreadyCompressed)) {
      EndWithMessage(FittedLine(
          {{" CAN'T PROCEED.  FILE "}, Name(FileName + ExeExtension), {" IS ALREADY COMPRESSED. "}},
          kRowWidth));
    } else if (Holds(text, kNotFound)) {
      EndWithMessage(FittedLine({{" FILE "}, Name(FileName), {" NOT FOUND. "}}, kRowWidth));
    } else if (Holds(text, kNotExe)) {
      EndWithMessage(" CAN'T PROCEED.  THIS IS NOT AN EXE FILE. ");
    } else if (Holds(text, kSizeLine)) {
      Split(text);
      BeforeSizeText = TokenArray[kBeforeSizeToken];
      AfterSizeText = TokenArray[kAfterSizeToken];
    } else if (Holds(text, kGainLine)) {
      Split(text);
      ReductionText = TokenArray[kReductionToken];
      PercentageText = TokenArray[kPercentageToken];
      size_t bracket = PercentageText.find(')');
      if (bracket != std::string::npos) PercentageText.erase(bracket + 1);
    } else if (Holds(text, kOverlayLine) && OverlayCheckFlag == kTrue) {
      Split(text);
      CountedSizeText = TokenArray[kCountedSizeToken];
      ExpectedSizeText = TokenArray[kExpectedSizeToken];
      OverlayWarning();
    } else if (Holds(text, kExepackLine) && ExepackCheckFlag == kTrue) {
      ExepackQuestion();
    }
  }
}

}  // namespace packdesk
