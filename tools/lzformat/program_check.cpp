// SPDX-License-Identifier: MIT
#include "tools/lzformat/program_check.h"

#include <cstring>
#include <optional>

#include "phrases/unlzexe.h"
#include "tools/common/exe_header.h"
#include "tools/lzformat/integrity.h"

namespace lzformat {

// Judges a file in steps, first by size, then by reading it, then by the integrity check, and
// stops at the first that fails with a reason set. The result starts out as kUnreadable, so a
// failed read fills in only the reason. The version mark is looked up before the integrity check,
// which lets a damaged file still report its version. The remaining functions put findings, sound
// programs and read errors into words.
ProgramCheck CheckProgram(const tools::SourceFile& file) {
  ProgramCheck check;
  if (file.size() > tools::kMaxProgramFileBytes) {
    check.finding = Finding::kNotLzexe;
    check.reason = std::string(phrases::unlzexe::kRefusal) + ": " + std::to_string(file.size()) +
                   " bytes, more than any DOS program";
    return check;
  }
  const tools::FileResult<tools::Bytes> data = file.Read();
  if (!data.ok()) {
    check.reason = CannotRead(data.error());
    return check;
  }
  if (const std::optional<LzVersion> mark = LzSignature(data.value())) {
    check.version = LzVersionName(*mark);
  }
  Integrity integrity = CheckIntegrity(data.value());
  if (!integrity.fault.empty()) {
    check.finding = integrity.marked ? Finding::kDamaged : Finding::kNotLzexe;
    check.reason = std::move(integrity.fault);
    return check;
  }
  check.finding = Finding::kSound;
  check.program = std::move(integrity.program);
  return check;
}

std::string_view StatusName(Finding finding) {
  switch (finding) {
    case Finding::kSound:
      return "ok";
    case Finding::kDamaged:
      return "damaged";
    case Finding::kNotLzexe:
      return "not-lzexe";
    case Finding::kUnreadable:
      // Shares the return below, which also gives a value outside the enum a name.
      break;
  }
  return "unreadable";
}

// Meant for a kSound result: for other findings `program` is still empty and the image size would
// mean nothing.
std::string SoundProgramText(const ProgramCheck& check) {
  return "LZEXE " + check.version + ", image " + std::to_string(check.program.exe.image.size()) +
         " bytes";
}

std::string CannotRead(const tools::FileError& error) {
  const std::string why = error.error != 0 ? std::strerror(error.error) : "not a regular file";
  return "cannot read: " + why;
}

}  // namespace lzformat
