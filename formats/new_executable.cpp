// SPDX-License-Identifier: MIT
#include "formats/new_executable.h"

#include <cstring>

namespace formats {

namespace {

constexpr size_t kSignatureBytes = 4;  // the longest signature, "PE\0\0"

// Whether the header holds the offset at 3Ch as a field of its own: the header reaches beyond
// it and the relocation table does not cover it.
bool HoldsNewHeaderOffset(const MzHeader& h) {
  constexpr uint32_t kOffsetAt = offsetof(NewExeStub, new_header);
  constexpr uint32_t kOffsetEnd = kOffsetAt + sizeof(NewExeStub::new_header);
  if (ImageStart(h) < sizeof(NewExeStub)) return false;
  const uint32_t table_end = h.reloc_offset + uint32_t{h.relocations} * kRelocationBytes;
  return h.relocations == 0 || table_end <= kOffsetAt || h.reloc_offset >= kOffsetEnd;
}

}  // namespace

std::optional<Finding> FindNewExecutable(const ProgramStart& program) {
  if (program.start.size() < sizeof(NewExeStub) || !HoldsNewHeaderOffset(program.header)) {
    return std::nullopt;
  }
  NewExeStub stub{};
  std::memcpy(&stub, program.start.data(), sizeof stub);
  if (stub.new_header < sizeof(NewExeStub) || stub.new_header >= program.file.size()) {
    return std::nullopt;
  }
  const std::span<const uint8_t> header = program.file.Read(stub.new_header, kSignatureBytes);
  for (const NewExeSignature& candidate : kNewExeSignatures) {
    if (HasMarkAt(header, 0, candidate.signature)) {
      return Finding{candidate.kind, Evidence::kNewHeader, {}};
    }
  }
  return std::nullopt;
}

}  // namespace formats
