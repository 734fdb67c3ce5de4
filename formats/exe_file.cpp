// SPDX-License-Identifier: MIT
// Plain EXE files: the header checks DOS's loader relies on, and the writer.
#include "formats/exe_file.h"

#include <cstring>
#include <optional>
#include <string>

#include "formats/format_error.h"

namespace formats {
namespace {

// The fixed part of the header that DOS reads (the signature words at 1Ch are optional).
constexpr uint32_t kFixedHeaderBytes = kPackerFieldsAt;

}  // namespace

uint32_t DeclaredFileSize(const MzHeader& header) {
  // DeclaredSize reports impossible page fields as an empty result; here that becomes an
  // exception, so callers get a usable size.
  const std::optional<uint32_t> size = DeclaredSize(header);
  if (!size) {
    throw FormatError(Problem::kBadHeaderSizes,
                      "page count " + std::to_string(header.pages) + " and last page bytes " +
                          std::to_string(header.last_page_bytes) + " are impossible");
  }
  return *size;
}

MzHeader ReadHeader(std::span<const uint8_t> file) {
  if (!HasMzSignature(file)) throw FormatError(Problem::kNotExe, "no MZ signature");
  return ReadMzHeader(file);
}

// The checks come before the copies because the copies use plain offsets. Once they have passed,
// the fixed header fits in header_bytes, header_bytes is at most declared, and declared is at most
// the file size.
ExeFile ParseExe(std::span<const uint8_t> file) {
  ExeFile exe;
  exe.header = ReadHeader(file);
  // ReadHeader accepts a shorter file and fills the missing fields with zeros, so the length needs
  // its own test.
  if (file.size() < kFixedHeaderBytes) {
    throw FormatError(Problem::kHeaderTruncated,
                      "header truncated (" + std::to_string(file.size()) + " bytes)");
  }
  const MzHeader& h = exe.header;
  const uint32_t declared = DeclaredFileSize(h);
  const uint32_t header_bytes = static_cast<uint32_t>(h.header_paras) * kParagraph;
  if (header_bytes < kFixedHeaderBytes || header_bytes > declared) {
    throw FormatError(Problem::kBadHeaderSizes, "header size " + std::to_string(header_bytes) +
                                                    " does not fit the file size " +
                                                    std::to_string(declared));
  }
  if (declared > file.size()) {
    throw FormatError(Problem::kFileTruncated, "file has " + std::to_string(file.size()) +
                                                   " bytes, its header gives " +
                                                   std::to_string(declared));
  }
  const uint64_t reloc_end =
      static_cast<uint64_t>(h.reloc_offset) + uint64_t{h.relocations} * sizeof(MzRelocation);
  // Without relocations the table offset means nothing and is not judged. Otherwise the table must
  // lie in the file, though not necessarily inside the header.
  if (h.relocations != 0 && reloc_end > file.size()) {
    throw FormatError(Problem::kRelocsPastFile,
                      std::to_string(h.relocations) + " relocations run past the end of the file");
  }
  exe.relocations.resize(h.relocations);
  if (h.relocations != 0) {
    std::memcpy(exe.relocations.data(), file.data() + h.reloc_offset,
                h.relocations * sizeof(MzRelocation));
  }
  // The image and the trailer meet at the declared size; the trailer is empty when the file ends
  // there.
  exe.image.assign(file.begin() + header_bytes, file.begin() + declared);
  exe.trailer.assign(file.begin() + declared, file.end());
  return exe;
}

std::vector<uint8_t> WriteExe(const ExeFile& exe) {
  // Works on a copy, so the caller's header keeps its own size fields.
  MzHeader h = exe.header;
  const size_t table_bytes = exe.relocations.size() * sizeof(MzRelocation);
  // Rounds up to whole paragraphs: three relocations need 28 + 12 = 40 bytes and get a header of
  // 48.
  const size_t header_bytes =
      (kFixedHeaderBytes + table_bytes + kParagraph - 1) / kParagraph * kParagraph;
  // The trailer is left out of the size, so that it stays behind the load image when the file is
  // read again.
  const size_t size = header_bytes + exe.image.size();
  h.relocations = static_cast<uint16_t>(exe.relocations.size());
  h.reloc_offset = kFixedHeaderBytes;
  h.header_paras = static_cast<uint16_t>(header_bytes / kParagraph);
  // The page count rounds up and a full last page is written as 0: 1000 bytes give 2 pages and
  // 488, 1024 bytes give 2 pages and 0.
  h.pages = static_cast<uint16_t>((size + kPageSize - 1) / kPageSize);
  h.last_page_bytes = static_cast<uint16_t>(size % kPageSize);

  std::vector<uint8_t> file(header_bytes, 0);
  // Copies the fixed part only, as the relocation table starts where the packer fields would be.
  // The padding behind the table stays zero.
  std::memcpy(file.data(), &h, kFixedHeaderBytes);
  // An empty vector may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (table_bytes != 0)
    std::memcpy(file.data() + kFixedHeaderBytes, exe.relocations.data(), table_bytes);
  file.insert(file.end(), exe.image.begin(), exe.image.end());
  file.insert(file.end(), exe.trailer.begin(), exe.trailer.end());
  return file;
}

}  // namespace formats
