// SPDX-License-Identifier: MIT
#include "formats/exepack.h"

namespace formats {

// Works out from the header alone where the signature would have to be, and reads and compares
// those bytes only if the header fits.
std::optional<Finding> FindExepack(const ProgramStart& program) {
  const std::optional<ExepackVarsPlace> place = FindExepackVars(program.header);
  if (!place) return std::nullopt;
  const std::span<const uint8_t> signature =
      program.file.Read(place->signature_at, kExepackSignature.size());
  if (!HasMarkAt(signature, 0, kExepackSignature)) return std::nullopt;
  return Finding{Kind::kExepack, Evidence::kLayout, {}};
}

}  // namespace formats
