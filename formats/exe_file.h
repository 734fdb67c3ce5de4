// SPDX-License-Identifier: MIT
// Reading and writing plain DOS EXE files: header, relocations, load image and trailing data.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "formats/mz_header.h"

namespace formats {

struct ExeFile {
  MzHeader header{};
  std::vector<MzRelocation> relocations;
  std::vector<uint8_t> image;    // the load image: from the end of the header to the header's size
  std::vector<uint8_t> trailer;  // bytes behind the size the header gives (overlays)
};

// File size that the page fields of a header give. Throws FormatError on impossible fields.
uint32_t DeclaredFileSize(const MzHeader& header);

// Reads the header fields from the start of `file` (at least sizeof(ExeHeader) bytes, shorter
// files are zero-extended). Throws FormatError when `file` is not an EXE file.
MzHeader ReadHeader(std::span<const uint8_t> file);

// Splits an EXE file. Throws FormatError (kNotExe, kHeaderTruncated, kBadHeaderSizes,
// kFileTruncated, kRelocsPastFile) for a file that DOS could not load as it stands.
ExeFile ParseExe(std::span<const uint8_t> file);

// Linear image address (segment * 16 + offset) of a relocation.
inline uint32_t LinearAddress(const MzRelocation& r) {
  return static_cast<uint32_t>(r.segment) * kParagraph + r.offset;
}

// Builds a file from `exe`: the header's size, relocation and header-size fields are set from
// the contents (relocation table at 1Ch, header padded to a paragraph); the other fields are
// taken from exe.header as they are.
std::vector<uint8_t> WriteExe(const ExeFile& exe);

}  // namespace formats
