// SPDX-License-Identifier: MIT
#include "lister/listing.h"

#include <array>
#include <span>

#include "lister/box.h"
#include "lister/full_path.h"
#include "lister/listing_state.h"
#include "lister/name_list.h"
#include "lister/output.h"
#include "lister/packing.h"
#include "lister/text.h"
#include "pc/dos/directory.h"
#include "pc/dos/files.h"

namespace pakscan {

namespace {

// Reads the start of the file and tests it; a failed read gives no result.
Packing TestFile(uint16_t file) {
  // The zeros that fill the array cannot pass for file content, because the span is cut to the
  // bytes read: a 20-byte file reaches TestHeader as 20 bytes and gives kNoResult.
  std::array<uint8_t, kHeaderTestBytes> start{};
  uint16_t count = 0;
  if (!pc::dos::Read(file, start, count).ok()) return Packing::kNoResult;
  return TestHeader(std::span(start).first(count));
}

}  // namespace

std::string HeadingText() {
  switch (ListOption) {
    case 'C':
      return Concat({"Files in ", SpecDir, " compressed by LZEXE"});
    case 'U':
      return Concat({"Files in ", SpecDir, " not compressed by LZEXE"});
    default:
      return Concat({"All files matching ", FileSpec, " in ", SpecDir, " listed"});
  }
}

uint16_t OpenInputFile(std::string_view name) {
  // The listed names carry no directory, so the one in FileSpec is put back in front.
  std::string path = Concat({DirectoryPart(FileSpec), name});
  uint16_t attributes = 0;
  // A failed query counts as no attributes, which leaves it to Open below to find and report the
  // trouble.
  if (!pc::dos::GetAttributes(path, attributes).ok()) attributes = 0;
  // BuildNameList drops only entries whose attribute equals kAttrDirectory exactly, so a directory
  // with a further attribute bit set still gets this far.
  if (attributes & pc::dos::kAttrDirectory) {
    FatalError(Concat({"input file ", name, " does not exist in current directory"}));
  }
  uint16_t file = 0;
  if (!pc::dos::Open(path, pc::dos::kAccessRead, file).ok()) {
    FatalError(Concat({"cannot open input file ", name}));
  }
  return file;
}

void ReportFile(std::string_view name, uint16_t file, char option) {
  switch (TestFile(file)) {
    case Packing::kVersion091:
      if (option != 'U') Out.WriteLine(Concat({"LZEXE Ver. 0.91: ", name}));
      break;
    case Packing::kVersion090:
      if (option != 'U') Out.WriteLine(Concat({"LZEXE Ver. 0.90: ", name}));
      break;
    case Packing::kNotPacked:
      if (option == 'A') Out.WriteLine(Concat({"not compressed - ", name}));
      if (option == 'U') Out.WriteLine(name);
      break;
    // No option gives these a line, 'A' included.
    case Packing::kOtherLz:
    case Packing::kNoResult:
      break;
  }
}

void ReportNames() {
  // The list is empty when the search matched nothing but plain directories; then not even the
  // heading is shown.
  if (!NameList) return;
  ShowBox(HeadingText(), false);
  for (NameNode* node = NameList; node; node = node->Next) {
    uint16_t file = OpenInputFile(node->Name);
    ReportFile(node->Name, file, ListOption);
    pc::dos::Close(file);
  }
}

}  // namespace pakscan
