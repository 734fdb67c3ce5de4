// SPDX-License-Identifier: MIT
// What UNLZEXE's host-path modes (--test, --output-dir, --in-place) find in one file: read
// whole and proven by the checks of integrity.h, or why not, in the words of the --test line.
#pragma once

#include <string>
#include <string_view>

#include "tools/common/file_result.h"
#include "tools/common/host_file.h"
#include "tools/lzformat/lz_format.h"
#include "tools/lzformat/lzexe_file.h"

namespace lzformat {

enum class Finding : uint8_t {
  kSound,       // proven whole: `program` is what it decodes to
  kDamaged,     // carries LZEXE's mark but cannot be proven whole
  kNotLzexe,    // no LZEXE program, or larger than any DOS program
  kUnreadable,  // could not be read
};

struct ProgramCheck {
  Finding finding = Finding::kUnreadable;
  std::string reason;   // empty when sound: "not LZEXE file", "damaged data: ...", ...
  std::string version;  // of LZEXE's mark, when the file carries one: "0.90" or "0.91"
  UnpackedProgram program;
};

// Refuses a file larger than any DOS program unread, then reads the file and proves it.
ProgramCheck CheckProgram(const tools::SourceFile& file);

// The finding as the status of a record: "ok", "damaged", "not-lzexe", "unreadable".
std::string_view StatusName(Finding finding);

// What a sound program is: "LZEXE 0.91, image 5000 bytes".
std::string SoundProgramText(const ProgramCheck& check);

// "cannot read: " and the system's text, or, where the system said nothing, that the name is no
// regular file.
std::string CannotRead(const tools::FileError& error);

}  // namespace lzformat
