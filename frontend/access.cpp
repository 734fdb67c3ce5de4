#include "frontend/access.h"

#include "frontend/console.h"
#include "frontend/frame.h"
#include "frontend/program_state.h"
#include "pc/dos/links.h"
#include "toolkit/files.h"

namespace packdesk {

namespace {

// FileAttrib modes.
constexpr int16_t kAttribRead = 1;
constexpr int16_t kAttribWrite = 2;

constexpr int16_t kReadOnlyBit = 0x01;  // DOS attribute byte

}  // namespace

void AccessCheck(std::string& name) {
  int16_t mode = kAttribRead;
  int16_t attributes = 0;
  int16_t result = 0;
  FileAttrib(name, mode, attributes, result);
  if (result != 0) {
    ConsoleLine("Can't access file");
    ShowCursor();
    ClosingSequence(ExitStatus::kNotReachable);
  }
  // A link's target may be anyone's file anywhere: it is neither made writable nor handed to
  // the outside programs, which would replace the link with a file of their own.
  bool link = false;
  if (!pc::dos::IsSymbolicLink(name, link).ok() || link) {
    ConsoleLine(link ? "Can't access file: it is a symbolic link" : "Can't access file");
    ShowCursor();
    ClosingWithoutRestore(ExitStatus::kNotReachable);
  }
  if ((attributes & kReadOnlyBit) != 0) {
    mode = kAttribWrite;
    attributes = 0;
    FileAttrib(name, mode, attributes, result);
    ReadOnlyFlag = kTrue;
  }
}

}  // namespace packdesk
