#include "frontend/com_conversion.h"

#include <string>

#include "frontend/access.h"
#include "frontend/com_that_is_exe.h"
#include "frontend/file_dates.h"
#include "frontend/frame.h"
#include "frontend/launch.h"
#include "frontend/program_state.h"
#include "frontend/sizes.h"
#include "toolkit/files.h"
#include "toolkit/keyboard.h"

namespace packdesk {

namespace {

constexpr uint16_t kExplanationSeconds = 5;
constexpr int16_t kAttribRead = 1;  // FileAttrib: read the attributes

const std::string kConversionTitle = "  PACKDESK, v2.00  ";

// Reads the COM file's size and its date and time; ends the run when it cannot be opened.
void ExamineComFile() {
  std::string name = FullComName + '\0';
  int16_t handle = 0;
  int16_t result = 0;
  OpenForReading(name, handle, result);
  if (result != 0) {
    PrintError(" FILE " + FullComName + " NOT FOUND. ");
    ClosingSequence(ExitStatus::kRefused);
  }
  int32_t size = 0;
  FileSize(handle, size, result);
  ComSizeText = SizeText(size);
  ReadDateTime(handle);
  CloseFile(handle);
}

// The EXE file the converter is to make must not be there yet: it would be another program, which
// the run would then compress and date in the COM file's place. Ends the run before anything
// has changed when it is.
void RefuseExistingExe() {
  std::string exe_name = BaseName + ".EXE" + '\0';
  int16_t mode = kAttribRead;
  int16_t attributes = 0;
  int16_t result = 0;
  FileAttrib(exe_name, mode, attributes, result);
  if (result != 0) return;
  PrintError(" " + BaseName + ".EXE ALREADY EXISTS.  " + FullComName + " WAS NOT CONVERTED. ");
  ClosingWithoutRestore(ExitStatus::kNotRun);
}

}  // namespace

void ComConversion() {
  FullComName = FileName;
  BaseName = FileName.substr(0, static_cast<size_t>(ComPosition - 1));
  WorkFrame();
  WriteTitleLine(kConversionTitle);
  RefuseExistingExe();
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
  Print(" CONVERT " + FullComName + " with COMTOEXE ", kHeadingRow, kFirstColumn, HiliteColor);
  CommandText = "COMTOEXE " + FullComName + " " + BaseName + ".EXE";
  Launch();
  ComExeCheck();

  FileName = BaseName;
  RestoreDateTime();
  ComMark = kTrue;
}

}  // namespace packdesk
