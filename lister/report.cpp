/*
 * Lists the files of NameList under a heading, testing the first 32 bytes of each for the LZEXE
 * signature. ReportNames drives the work: it shows the heading, then opens, tests and closes one
 * file at a time in list order. The test turns the two version characters of the header into a
 * number and picks a result from it, and the list option decides whether that result gives a line.
 * FileSpec, SpecDir and ListOption are read as shared state, so they must be set before
 * ReportNames is called.
 */
#include "lister/report.h"

#include <array>
#include <span>

#include "lister/box.h"
#include "lister/full_path.h"
#include "lister/name_list.h"
#include "lister/output.h"
#include "lister/state.h"
#include "lister/text.h"
#include "pc/dos/directory.h"
#include "pc/dos/files.h"

namespace {

#pragma pack(push, 1)
// The start of a file as the test reads it.
struct HeaderStart {
  uint8_t exe_fields[28];  // 00h: the ordinary EXE header fields, not examined
  char signature[2];       // 1Ch: "LZ" in a file the compressor made
  char version[2];         // 1Eh: its version as two characters, "09" or "91"
};
#pragma pack(pop)
// TestHeader reads raw bytes over the struct and takes a smaller count as a short file, so padding
// or a resized field would shift the signature.
static_assert(sizeof(HeaderStart) == 32);

enum class Packing : uint8_t {
  kVersion091,  // "LZ" and version 91
  kVersion090,  // "LZ" and version 9
  kOtherLz,     // "LZ" with any other version value
  kNotPacked,   // no "LZ" signature
  kNoResult,    // shorter than 32 bytes, or the read failed
};

constexpr int kValue091 = 91;
constexpr int kValue090 = 9;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads from where the handle stands, so the file must be freshly opened.
Packing TestHeader(uint16_t file) {
  HeaderStart header{};
  uint16_t count = 0;
  auto bytes = std::span(reinterpret_cast<uint8_t*>(&header), sizeof header);
  if (!pc::dos::Read(file, bytes, count).ok() || count < sizeof header) return Packing::kNoResult;
  if (header.signature[0] != 'L' || header.signature[1] != 'Z') return Packing::kNotPacked;
  // Compared as numbers, so "09" and " 9" both count as 9.
  switch (VersionValue(header.version[0], header.version[1])) {
    case kValue091:
      return Packing::kVersion091;
    case kValue090:
      return Packing::kVersion090;
    default:
      return Packing::kOtherLz;
  }
}

}  // namespace

// Takes leading blanks, then a sign, then '$' for hexadecimal, then digits up to the end. "91"
// gives 91, "-5" gives -5 and "$A" gives 10. One wrong character, as in "9x", makes the whole
// value 0.
int VersionValue(char first, char second) {
  std::array<char, 2> text{first, second};
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  // Nothing but blanks, a sign or '$' was there.
  if (i == text.size()) return 0;
  int value = 0;
  for (; i < text.size(); ++i) {
    int digit = base == 16 ? HexDigit(text[i]) : (IsDigit(text[i]) ? text[i] - '0' : -1);
    if (digit < 0) return 0;
    value = value * base + digit;
  }
  return negative ? -value : value;
}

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
  std::string path = Concat({DirectoryPart(FileSpec), name});
  uint16_t attributes = 0;
  // A failed query counts as no attributes, which leaves the open below to report the file.
  if (!pc::dos::GetAttributes(path, attributes).ok()) attributes = 0;
  if (attributes & pc::dos::kAttrDirectory) {
    FatalError(Concat({"input file ", name, " does not exist in current directory"}));
  }
  uint16_t file = 0;
  if (!pc::dos::Open(path, pc::dos::kAccessRead, file).ok()) {
    FatalError(Concat({"cannot open input file ", name}));
  }
  return file;
}

// Option 'U' lists bare names without the signature, 'A' adds "not compressed" lines for them, and
// any other option leaves them out. An unknown LZ version or a failed read gives no line under any
// option.
void ReportFile(std::string_view name, uint16_t file, char option) {
  switch (TestHeader(file)) {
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
    case Packing::kOtherLz:
    case Packing::kNoResult:
      break;
  }
}

void ReportNames() {
  if (!NameList) return;
  ShowBox(HeadingText(), false);
  for (NameNode* node = NameList; node; node = node->Next) {
    uint16_t file = OpenInputFile(node->Name);
    ReportFile(node->Name, file, ListOption);
    pc::dos::Close(file);
  }
}
