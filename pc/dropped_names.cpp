// SPDX-License-Identifier: MIT
#include "pc/dropped_names.h"

#include <filesystem>

#include "pc/host/cp437.h"
#include "pc/machine.h"

namespace pc {

// Builds a one-line note that names the argument in use, those left out and a better way to call
// the program, then has the running machine's host show it. The wording depends on its arguments
// alone; the machine is needed only for the program's name and for delivery.
std::string DroppedNamesNote(std::string_view program, std::string_view used,
                             const std::vector<std::string>& dropped, DroppedAdvice advice) {
  std::string note =
      std::string(program) + ": only " + Cp437GlyphsToUtf8(used) + " is used; not used:";
  for (const std::string& name : dropped) {
    note += ' ';
    note += Cp437GlyphsToUtf8(name);
  }
  const std::string name(program);
  if (advice == DroppedAdvice::kOneFileARun) {
    return note + "; " + name + " works on one file a run: for f in *.EXE; do " + name +
           " \"$f\"; done";
  }
  return note + "; quote a wildcard, as in '*.EXE', to hand it to " + name + " whole";
}

void NoteDroppedNames(std::string_view used, const std::vector<std::string>& dropped,
                      DroppedAdvice advice) {
  if (dropped.empty()) return;
  Machine& machine = Machine::Current();
  // Drops the directories: a program path of tools/prog.exe appears as prog.exe.
  std::string program = std::filesystem::path(machine.program_path).filename().string();
  machine.host().Notice(DroppedNamesNote(program, used, dropped, advice));
}

}  // namespace pc
