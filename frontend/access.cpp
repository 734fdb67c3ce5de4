// SPDX-License-Identifier: MIT
#include "frontend/access.h"

#include "frontend/console.h"
#include "frontend/frame.h"
#include "frontend/program_state.h"
#include "pc/dos/directory.h"
#include "pc/dos/links.h"
#include "toolkit/files.h"

namespace packdesk {

namespace {

// Ends the run before anything has changed: "Can't access file", and why when that is known.
[[noreturn]] void Refuse(const std::string& why) {
  ConsoleLine(why.empty() ? "Can't access file" : "Can't access file: " + why);
  ShowCursor();
  ClosingWithoutRestore(ExitStatus::kNotReachable);
}

// Why the outside programs must not have the entry, empty when they may: a link's target may be
// anyone's file anywhere, and a program put in a file's place would not reach its other names;
// a directory is no program.
std::string Unsuitable(const std::string& name, int16_t attributes) {
  if ((attributes & pc::dos::kAttrDirectory) != 0) return "it is a directory";
  pc::dos::EntryLinks links;
  if (!pc::dos::GetEntryLinks(name, links).ok()) return "its links cannot be read";
  if (links.symbolic) return "it is a symbolic link";
  if (links.hard_links > 1) {
    return "it has " + std::to_string(links.hard_links) +
           " hard links; the others would keep the old program";
  }
  return {};
}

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
  if (std::string why = Unsuitable(name, attributes); !why.empty()) Refuse(why);
  if ((attributes & pc::dos::kAttrReadOnly) != 0) {
    mode = kAttribWrite;
    attributes = 0;
    FileAttrib(name, mode, attributes, result);
    ReadOnlyFlag = kTrue;
  }
}

void RefuseAmbiguousName(const std::string& name) {
  Refuse("several files match " + name + " but for letter case");
}

}  // namespace packdesk
