// SPDX-License-Identifier: MIT
#include "frontend/startup.h"

#include <string_view>

#include "dosname/letter_case.h"
#include "frontend/com_conversion.h"
#include "frontend/compress.h"
#include "frontend/console.h"
#include "frontend/file_argument.h"
#include "frontend/frame.h"
#include "frontend/program_state.h"
#include "pc/dos/interrupts.h"
#include "pc/dos/process.h"
#include "toolkit/keyboard.h"
#include "toolkit/video.h"

namespace packdesk {

namespace {

constexpr std::string_view kSwitch = " /U";

// The break handler: returning from it lets PACKDESK go on, so Ctrl-C and Ctrl-Break do nothing.
void IgnoreBreak(pc::IsrRegs&) {}

// 1-based position of `what` in `text`, 0 when it is not there.
int16_t PositionOf(std::string_view text, std::string_view what) {
  size_t at = text.find(what);
  return at == std::string_view::npos ? int16_t{0} : static_cast<int16_t>(at + 1);
}

// The command tail without its leading blanks, up to its carriage return, spelt as given: the
// names in it are host names, whose letter case is the user's.
std::string CommandLine() {
  std::string_view tail = pc::dos::CommandTail();
  tail = tail.substr(0, tail.find('\r'));
  size_t first = tail.find_first_not_of(' ');
  return std::string(first == std::string_view::npos ? std::string_view{} : tail.substr(first));
}

}  // namespace

void PackdeskMain() {
  ResetState();
  ForgetVideoSegment();
  pc::dos::SetInterruptVector(pc::kIntBreak, &IgnoreBreak);
  VideoMode(DisplayMode);
  SetColourScheme();

  std::string command_line = CommandLine();
  SwitchPosition = PositionOf(dosname::AsciiUpperText(command_line), kSwitch);
  if (SwitchPosition != 0) command_line.resize(static_cast<size_t>(SwitchPosition - 1));
  TakeFileArgument(command_line);
  if (ComPosition != 0) ComConversion();
  OpeningSteps();
}

void UsageScreen() {
  ConsoleLine("PACKDESK v. 3.00");
  ConsoleLine("Syntax:  PACKDESK [name of EXE or COM file to be compressed]");
  ConsoleLine("         Extension is required for COM files, but not for EXE");
  ConsoleLine("         To decompress type:  PACKDESK EXEfilename /u");
  ShowCursor();
  pc::dos::Terminate(static_cast<uint8_t>(ExitStatus::kFinished));
}

}  // namespace packdesk
