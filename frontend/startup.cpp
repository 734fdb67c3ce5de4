#include "frontend/startup.h"

#include <string_view>
#include <vector>

#include "frontend/com_conversion.h"
#include "frontend/compress.h"
#include "frontend/console.h"
#include "frontend/frame.h"
#include "frontend/program_state.h"
#include "pc/dos/interrupts.h"
#include "pc/dos/process.h"
#include "pc/host/dropped_names.h"
#include "toolkit/keyboard.h"
#include "toolkit/video.h"

namespace packdesk {

namespace {

constexpr std::string_view kSwitch = " /U";
constexpr std::string_view kComExtension = ".COM";

// The break handler: returning from it lets PACKDESK go on, so Ctrl-C and Ctrl-Break do nothing.
void IgnoreBreak(pc::IsrRegs&) {}

// 1-based position of `what` in `text`, 0 when it is not there.
int16_t PositionOf(std::string_view text, std::string_view what) {
  size_t at = text.find(what);
  return at == std::string_view::npos ? int16_t{0} : static_cast<int16_t>(at + 1);
}

// The command tail without its leading blanks, in upper case, up to its carriage return.
std::string CommandLine() {
  std::string_view tail = pc::dos::CommandTail();
  tail = tail.substr(0, tail.find('\r'));
  size_t first = tail.find_first_not_of(' ');
  std::string text(first == std::string_view::npos ? std::string_view{} : tail.substr(first));
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// PACKDESK works on one file: the name up to its first dot. When that dot comes before the first
// blank, the words after the first are names that a shell handed over and that are not used.
void NoteNamesNotUsed(const std::string& name_text) {
  size_t blank = name_text.find(' ');
  if (blank == std::string::npos || name_text.find('.') > blank) return;
  std::vector<std::string> words;
  for (size_t at = blank; at != std::string::npos;) {
    size_t start = name_text.find_first_not_of(' ', at);
    if (start == std::string::npos) break;
    at = name_text.find(' ', start);
    words.push_back(name_text.substr(start, at == std::string::npos ? at : at - start));
  }
  pc::NoteDroppedNames(name_text.substr(0, blank), words);
}

}  // namespace

void PackdeskMain() {
  ResetState();
  ForgetVideoSegment();
  pc::dos::SetInterruptVector(pc::kIntBreak, &IgnoreBreak);
  VideoMode(DisplayMode);
  SetColourScheme();

  std::string command_line = CommandLine();
  SwitchPosition = PositionOf(command_line, kSwitch);
  if (SwitchPosition != 0) {
    FileName = command_line.substr(0, static_cast<size_t>(SwitchPosition - 1));
    FileName.erase(FileName.find_last_not_of(' ') + 1);
  } else {
    FileName = command_line;
  }
  ComPosition = PositionOf(FileName, kComExtension);
  if (ComPosition == 0) NoteNamesNotUsed(FileName);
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
