// SPDX-License-Identifier: MIT
#include "frontend/decompress.h"

#include <string>
#include <string_view>

#include "frontend/error_report.h"
#include "frontend/file_argument.h"
#include "frontend/file_dates.h"
#include "frontend/fitted_line.h"
#include "frontend/frame.h"
#include "frontend/launch.h"
#include "frontend/program_state.h"
#include "frontend/rename.h"
#include "frontend/screen_readback.h"
#include "frontend/sizes.h"
#include "frontend/taken_name.h"
#include "frontend/temporary.h"
#include "pc/host/signal_hold.h"
#include "phrases/unlzexe.h"
#include "toolkit/files.h"

namespace packdesk {

namespace {

constexpr int16_t kLastRefusalRow = 10;  // the refusal is looked for on rows 1 to 10
constexpr int16_t kRollbackErrorRow = 20;
constexpr int16_t kPackedRow = kSizeRow;
constexpr int16_t kDecompressedRow = kSizeRow + 1;
constexpr int16_t kIncreaseRow = kSizeRow + 2;
constexpr int16_t kTemporaryRenamedRow = 16;
constexpr int16_t kSourceRenamedRow = 17;

constexpr int16_t kNormalFiles = 0x20;  // FileFind: normal files only
constexpr std::string_view kNotDone = "DECOMPRESSED";

// The end of every decompression run: no file is dated here, the decompressed program already
// carries the source's date and time.
[[noreturn]] void Ending(ExitStatus status) {
  Print("", kNoticeRow, kNoticeColumn, PlainColor);
  ClosingWithoutRestore(status);
}

bool SourceFound() {
  std::string spec = FileName + ExeExtension + '\0';
  int16_t attributes = kNormalFiles;
  std::string found(kFoundNameLength, ' ');
  int16_t mode = kFindFirst;
  int16_t result = 0;
  FileFind(spec, attributes, found, mode, result);
  return result == 0;
}

// Takes the temporary name for this run, or ends the run before anything has changed: any entry
// of that name, the source itself included, may be a file of the user's or another run's.
void ClaimTemporaryOrRefuse(const std::string& source) {
  pc::dos::Status status = ClaimTemporaryFile();
  if (status.ok()) return;
  const std::string not_done = " WAS NOT " + std::string(kNotDone) + ". ";
  if (status.error() == pc::dos::Error::kFileExists) {
    PrintError(
        FittedLine({{" "}, Name(TemporaryPath()), {" ALREADY EXISTS.  "}, Name(source), {not_done}},
                   kRowWidth));
    Ending(ExitStatus::kNotRun);
  }
  const std::string error = ": " + DosErrorText(status) + ".  ";
  PrintError(FittedLine(
      {{" CAN'T CREATE "}, Name(TemporaryPath()), {error}, Name(source), {not_done}}, kRowWidth));
  Ending(ExitStatus::kFileFailed);
}

// The decompressor left a program in the temporary file: it is no longer empty.
bool ResultWritten() {
  TakeTemporaryFileAsResult();
  return MeasureFile(TemporaryPath()) > 0;
}

// Puts the temporary file in the source's place and keeps the source as the backup file. When
// the second rename fails, the first is undone, so the program keeps its name. Termination
// signals wait until both renames are done.
void SwapFiles(const std::string& source, const std::string& backup) {
  pc::SignalHold hold;
  RenameOrReport(source, backup);
  pc::dos::Status status = RenameFile(TemporaryPath(), source);
  if (status.ok()) {
    KeepTemporaryFile();
    return;
  }
  pc::dos::Status undone = RenameFile(backup, source);
  PrintError(RenameFailure(TemporaryPath(), source, status));
  if (!undone.ok()) {
    KeepTemporaryFile();
    Print(RenameFailure(backup, source, undone), kRollbackErrorRow, kFirstColumn,
          static_cast<int16_t>(HiliteColor + kAttrBlink));
  }
  ClosingWithoutRestore(ExitStatus::kFileFailed);
}

[[noreturn]] void DecompressionSummary(const std::string& source, const std::string& backup) {
  int32_t packed = MeasureFile(backup);
  int32_t decompressed = MeasureFile(source);
  int32_t increase = decompressed - packed;
  MessageBox();
  Print(FittedLine({{" SUMMARY:  "}, Name(source), {" "}}, kBoxLineWidth), kSummaryHeadingRow,
        kBoxTextColumn, HiliteColor);
  Print("   LZEXE-packed source:  " + SizeText(packed) + " bytes", kPackedRow, kBoxTextColumn,
        BrightColor);
  Print("     Decompressed size:  " + SizeText(decompressed) + " bytes", kDecompressedRow,
        kBoxTextColumn, BrightColor);
  Print("         Size increase:  " + SizeText(increase) + " bytes", kIncreaseRow, kBoxTextColumn,
        BrightColor);
  const std::string renamed = " " + kTemporaryName + " was renamed:  ";
  Print(FittedLine({{renamed}, Name(source)}, kBoxLineWidth), kTemporaryRenamedRow, kBoxTextColumn,
        BrightColor);
  Print(FittedLine({{"  Source file was renamed:  "}, Name(backup)}, kBoxLineWidth),
        kSourceRenamedRow, kBoxTextColumn, BrightColor);
  Ending(ExitStatus::kFinished);
}

}  // namespace

void Decompression() {
  const std::string source = FileName + ExeExtension;
  const std::string backup = FileName + Extension(".OLZ");
  WorkFrame();
  Print(FittedLine({{" DECOMPRESS "}, Name(source), {" "}}, kRowWidth), kHeadingRow, kFirstColumn,
        HiliteColor);
  if (!SourceFound()) {
    PrintError(FittedLine({{" FILE "}, Name(source), {" NOT FOUND. "}}, kRowWidth));
    Ending(ExitStatus::kRefused);
  }
  // The source keeps its content under the backup name: a file of that name may be the user's.
  RefuseTakenName(backup, source, kNotDone);
  ClaimTemporaryOrRefuse(source);
  CommandText = "UNLZEXE " + source + " " + TemporaryPath();
  Launch();
  if (PhraseOnRows(phrases::unlzexe::kRefusal, kLastRefusalRow)) Ending(ExitStatus::kRefused);
  // The decompressor may not have been found, may have failed, or may have refused below the
  // rows that are read.
  if (!ResultWritten()) {
    PrintError(FittedLine({{" "},
                           Name(TemporaryPath()),
                           {" WAS NOT WRITTEN.  "},
                           Name(source),
                           {" WAS NOT " + std::string(kNotDone) + ". "}},
                          kRowWidth));
    Ending(ExitStatus::kNoResult);
  }
  StampFile(TemporaryPath());
  SwapFiles(source, backup);
  DecompressionSummary(source, backup);
}

}  // namespace packdesk
