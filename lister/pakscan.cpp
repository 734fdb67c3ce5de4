// SPDX-License-Identifier: MIT
#include "lister/pakscan.h"

#include <new>

#include "lister/clear_screen.h"
#include "lister/command_line.h"
#include "lister/critical_error.h"
#include "lister/exit_status.h"
#include "lister/listing.h"
#include "lister/listing_state.h"
#include "lister/name_list.h"
#include "lister/output.h"
#include "pc/dos/process.h"
#include "pc/machine.h"

namespace pakscan {

namespace {

void Run() {
  ClearScreen();
  OpenOutput();
  ParseCommandLine();
  BuildNameList(FileSpec);
  ReportNames();
}

// Runs the listing; every ending (the usage text, an error box, Ctrl-C, a failed write) arrives
// here as its exit code.
uint8_t RunToEnd() {
  try {
    Run();
    return kExitDone;
  } catch (const pc::ProgramExit& exit) {
    return exit.code;
  } catch (const std::bad_alloc&) {
    return pc::dos::kOutOfMemoryExitCode;  // no memory left for a name
  }
}

}  // namespace

void PakscanMain() {
  ResetState();
  ReleaseNameList();
  Out = TextStream{};
  InstallCriticalErrorHandler();
  uint8_t code = RunToEnd();
  ReleaseNameList();
  Out.Close();
  pc::dos::Terminate(code);
}

}  // namespace pakscan
