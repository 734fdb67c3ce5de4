// SPDX-License-Identifier: MIT
#include "formats/identify.h"

#include <array>
#include <optional>

#include "formats/diet.h"
#include "formats/exepack.h"
#include "formats/finding.h"
#include "formats/lzexe.h"
#include "formats/new_executable.h"
#include "formats/pklite.h"
#include "formats/tinyprog.h"
#include "formats/wwpack.h"

namespace formats {

namespace {

using FormatTest = std::optional<Finding> (*)(const ProgramStart&);

// In the order that breaks a tie between findings of the same strength.
constexpr std::array<FormatTest, 7> kFormatTests = {
    FindLzexe, FindExepack, FindPklite, FindDiet, FindNewExecutable, FindTinyprog, FindWwpack,
};

std::optional<Finding> StrongestFinding(const ProgramStart& program) {
  std::optional<Finding> best;
  for (const FormatTest test : kFormatTests) {
    std::optional<Finding> finding = test(program);
    if (finding && (!best || finding->evidence > best->evidence)) best = std::move(finding);
    if (best && best->evidence == Evidence::kLayout) break;  // nothing is stronger
  }
  return best;
}

bool IsNewExecutable(Kind kind) {
  return kind == Kind::kNe || kind == Kind::kPe || kind == Kind::kLe || kind == Kind::kLx;
}

// What the declared size says of a DOS program: the overlay behind it, or that the file is cut.
void MeasureAgainstHeader(const MzHeader& header, uint64_t size, Identity& identity) {
  const std::optional<uint32_t> declared = DeclaredSize(header);
  if (!declared) return;
  if (size < *declared) identity.flags |= kFlagTruncated;
  if (size > *declared && !IsNewExecutable(identity.kind)) identity.overlay = size - *declared;
}

}  // namespace

Identity Identify(FileBytes& file) {
  const std::span<const uint8_t> start = file.Read(0, kStartBytes);
  Identity identity;
  if (!HasMzSignature(start)) return identity;
  const ProgramStart program{file, start, ReadMzHeader(start)};
  identity.kind = Kind::kPlain;
  if (std::optional<Finding> finding = StrongestFinding(program)) {
    identity.kind = finding->kind;
    identity.version = std::move(finding->version);
    identity.flags = finding->flags;
  }
  MeasureAgainstHeader(program.header, file.size(), identity);
  return identity;
}

}  // namespace formats
