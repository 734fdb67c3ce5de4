// SPDX-License-Identifier: MIT
// The file a command line names, and the names of the files made from it: one rule for every
// step of a run. The directory part of a name is a host path as it stands (".", "..", dots in
// directory names); only its last component follows the DOS extension rule: its final extension
// is dropped, unless that is ".COM", and the program's file is spelt as its directory entry
// spells it, letter case included, so that every file the run makes or renames keeps the
// user's spelling.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace packdesk {

// Takes the first word of the name text (the command line before " /U") as the file to work on;
// the other words are noted as not used. Sets FileName, without its final extension unless that
// is ".COM", and ComPosition, the 1-based position of that ".COM" (0 when there is none).
// Repeated separators count as one.
void TakeFileArgument(const std::string& text);

// Everything of a name up to and including its last separator; empty when it has none.
std::string DirectoryPart(const std::string& name);

// An extension given in capitals (".OLZ") in the letter case of the program's own extension
// (ExeExtension): in small letters when that is spelt in small letters.
std::string Extension(std::string_view capitals);

// What looking a name up in its directory found.
enum class Spelling : uint8_t {
  kFound,      // one entry is the one named: its exact spelling, else the only case variant
  kMissing,    // no entry has the name in any letter case
  kAmbiguous,  // several entries differ from the name only in letter case, none spelt as given
};

// Looks `name` up without regard to case; when found, its last component becomes the entry's
// own spelling.
Spelling SpellAsFound(std::string& name);

// FileName and ExeExtension spelt as the program's file is: refuses a name that several files
// answer to, before anything has changed.
void SpellProgramFile();

}  // namespace packdesk
