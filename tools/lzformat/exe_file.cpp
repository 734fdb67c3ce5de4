// SPDX-License-Identifier: MIT
// Plain EXE files: the header checks DOS's loader relies on, and the writer.
#include "tools/lzformat/exe_file.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "tools/lzformat/lz_format.h"

namespace lzformat {
namespace {

// The fixed part of the header that DOS reads (the signature words at 1Ch are optional).
constexpr uint32_t kFixedHeaderBytes = 0x1C;

// The size test comes first because the two indexed reads need at least two bytes. DOS takes
// either order of the letters, and so does this.
bool HasExeSignature(std::span<const uint8_t> file) {
  return file.size() >= 2 &&
         ((file[0] == 'M' && file[1] == 'Z') || (file[0] == 'Z' && file[1] == 'M'));
}

}  // namespace

uint32_t DeclaredFileSize(const tools::ExeHeader& header) {
  // A page count of 0 has to be refused here: with a nonzero last page the subtraction below would
  // wrap around to a huge size.
  if (header.pages == 0 || header.last_page_bytes > tools::kPageSize) {
    throw FormatError(Problem::kBadHeaderSizes,
                      "page count " + std::to_string(header.pages) + " and last page bytes " +
                          std::to_string(header.last_page_bytes) + " are impossible");
  }
  const uint32_t whole = static_cast<uint32_t>(header.pages) * tools::kPageSize;
  // The last page counts only for the bytes used in it, and 0 means that it is full. With 512-byte
  // pages, 3 pages and 100 last bytes give 1536 - 512 + 100 = 1124; 3 pages and 0 give 1536.
  return header.last_page_bytes == 0 ? whole : whole - tools::kPageSize + header.last_page_bytes;
}

tools::ExeHeader ReadHeader(std::span<const uint8_t> file) {
  if (!HasExeSignature(file)) throw FormatError(Problem::kNotExe, "no MZ signature");
  tools::ExeHeader header{};
  // A file shorter than the header leaves the remaining fields zero instead of failing, so a
  // caller that needs the whole fixed part must check the length itself, as ParseExe does.
  std::memcpy(&header, file.data(), std::min(file.size(), sizeof header));
  return header;
}

ExeFile ParseExe(std::span<const uint8_t> file) {
  ExeFile exe;
  exe.header = ReadHeader(file);
  if (file.size() < kFixedHeaderBytes) {
    throw FormatError(Problem::kHeaderTruncated,
                      "header truncated (" + std::to_string(file.size()) + " bytes)");
  }
  const tools::ExeHeader& h = exe.header;
  const uint32_t declared = DeclaredFileSize(h);
  const uint32_t header_bytes = static_cast<uint32_t>(h.header_paras) * tools::kParagraph;
  // Together with the next check this keeps header_bytes <= declared <= file.size(), which the
  // iterator ranges for image and trailer below depend on.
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
  const uint64_t reloc_end = static_cast<uint64_t>(h.reloc_offset) +
                             uint64_t{h.relocations} * sizeof(tools::ExeRelocation);
  // The table is bounded by the real file size, not by the header size. With no relocations the
  // offset is never used, so its value does not matter.
  if (h.relocations != 0 && reloc_end > file.size()) {
    throw FormatError(Problem::kRelocsPastFile,
                      std::to_string(h.relocations) + " relocations run past the end of the file");
  }
  exe.relocations.resize(h.relocations);
  if (h.relocations != 0) {
    std::memcpy(exe.relocations.data(), file.data() + h.reloc_offset,
                h.relocations * sizeof(tools::ExeRelocation));
  }
  // The declared size splits the file: a 32-byte header, a declared size of 1124 and a file of
  // 1200 bytes give an image of 1092 bytes and a trailer of 76.
  exe.image.assign(file.begin() + header_bytes, file.begin() + declared);
  exe.trailer.assign(file.begin() + declared, file.end());
  return exe;
}

// Fields that describe the layout are computed afresh from the vectors; the others, such as the
// entry point and the memory demands, are taken from exe.header unchanged.
std::vector<uint8_t> WriteExe(const ExeFile& exe) {
  tools::ExeHeader h = exe.header;
  const size_t table_bytes = exe.relocations.size() * sizeof(tools::ExeRelocation);
  // Rounds up to whole paragraphs, the unit of header_paras: three 4-byte relocations make 28 + 12
  // = 40 bytes, which become 48.
  const size_t header_bytes = (kFixedHeaderBytes + table_bytes + tools::kParagraph - 1) /
                              tools::kParagraph * tools::kParagraph;
  // The trailer is left out of the size, so that ParseExe finds the border between image and
  // trailer in the same place when it reads the file back.
  const size_t size = header_bytes + exe.image.size();
  h.relocations = static_cast<uint16_t>(exe.relocations.size());
  h.reloc_offset = kFixedHeaderBytes;
  h.header_paras = static_cast<uint16_t>(header_bytes / tools::kParagraph);
  // The inverse of DeclaredFileSize: 1124 bytes give 3 pages and 100 last bytes, 1024 give 2 pages
  // and 0, a full last page.
  h.pages = static_cast<uint16_t>((size + tools::kPageSize - 1) / tools::kPageSize);
  h.last_page_bytes = static_cast<uint16_t>(size % tools::kPageSize);

  std::vector<uint8_t> file(header_bytes, 0);
  std::memcpy(file.data(), &h, kFixedHeaderBytes);
  if (table_bytes != 0)
    std::memcpy(file.data() + kFixedHeaderBytes, exe.relocations.data(), table_bytes);
  file.insert(file.end(), exe.image.begin(), exe.image.end());
  file.insert(file.end(), exe.trailer.begin(), exe.trailer.end());
  return file;
}

}  // namespace lzformat
