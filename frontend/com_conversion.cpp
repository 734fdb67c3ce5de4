// SPDX-License-Identifier: MIT
#include "frontend/com_conversion.h"

#include <string>

#include "frontend/access.h"
#include "frontend/com_that_is_exe.h"
#include "frontend/file_argument.h"
#include "frontend/file_dates.h"
#include "frontend/fitted_line.h"
#include "frontend/frame.h"
#include "frontend/launch.h"
#include "frontend/program_state.h"
#include "frontend/sizes.h"
#include "frontend/taken_name.h"
#include "toolkit/files.h"
#include "toolkit/keyboard.h"

namespace packdesk {

namespace {

constexpr uint16_t kExplanationSeconds = 5;

const std::string kConversionTitle = "  PACKDESK, v2.00  ";

// Reads the COM file's size and its date and time; ends the run when it cannot be opened.
void ExamineComFile() {
  std::string name = FullComName + '\0';
  int16_t handle = 0;
  int16_t result = 0;
  OpenForReading(name, handle, result);
  if (result != 0) {
    PrintError(FittedLine({{" FILE "}, Name(FullComName), {" NOT FOUND. "}}, kRowWidth));
    ClosingSequence(ExitStatus::kRefused);
  }
  int32_t size = 0;
  FileSize(handle, size, result);
  ComSizeText = SizeText(size);
  ReadDateTime(handle);
  CloseFile(handle);
}

// The COM file's name as its directory entry spells it, and the base name and the extension of
// the EXE file made from it in the same letter case. A name that several files answer to is
// refused before anything has changed.
void SpellComFile() {
  FullComName = FileName;
  if (SpellAsFound(FullComName) == Spelling::kAmbiguous) RefuseAmbiguousName(FullComName);
  const size_t extension = static_cast<size_t>(ComPosition - 1);
  BaseName = FullComName.substr(0, extension);
  ExeExtension = FullComName.substr(extension);  // the COM file's own, for its letter case
  ExeExtension = Extension(".EXE");
}

}  // namespace

void ComConversion() {
  WorkFrame();
  WriteTitleLine(kConversionTitle);
  SpellComFile();
  // The EXE file the converter is to make must not be there yet: it would be another program,
  // which the run would then compress and date in the COM file's place.
  RefuseTakenName(BaseName + ExeExtension, FullComName, "CONVERTED");
  MessageBox();
  Print(".COM files must be converted to .EXE files", kMessageRow + 2, kBoxTextColumn, BrightColor);
  Print("before they can be compressed.  I'll now run", kMessageRow + 3, kBoxTextColumn,
        BrightColor);
  Print("COMTOEXE to make that conversion.", kMessageRow + 4, kBoxTextColumn, BrightColor);
  uint16_t seconds = kExplanationSeconds;
  Pause(seconds);

  std::string name = FullComName + '\0';
  AccessCheck(name);
  ExamineComFile();

  WorkFrame();
  Print(FittedLine({{" CONVERT "}, Name(FullComName), {" with COMTOEXE "}}, kRowWidth), kHeadingRow,
        kFirstColumn, HiliteColor);
  CommandText = "COMTOEXE " + FullComName + " " + BaseName + ExeExtension;
  Launch();
  ComExeCheck();

  FileName = BaseName;
  RestoreDateTime();
  ComMark = kTrue;
}

}  // namespace packdesk
