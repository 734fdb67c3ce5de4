// SPDX-License-Identifier: MIT
// Conversion of a COM program image into an EXE file.
#include "tools/comtoexe/convert.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "tools/common/exe_header.h"

namespace comtoexe {
namespace {

constexpr uint32_t kHeaderSize = sizeof(tools::ExeHeader);
// CS and SS relative to the image start: FFF0h wraps to the PSP, ten paragraphs below the image.
constexpr uint16_t kPspRelative = 0xFFF0;
constexpr uint16_t kComIp = 0x0100;
constexpr uint16_t kComSp = 0xFFFE;
// The program gets 64 KiB from its image start on, as a COM program has its whole segment.
constexpr uint32_t kSegmentParagraphs = 0x1000;
constexpr uint16_t kMaxAlloc = 0xFFFF;

bool HasExeSignature(const Bytes& data) {
  return data.size() >= 2 &&
         ((data[0] == 'M' && data[1] == 'Z') || (data[0] == 'Z' && data[1] == 'M'));
}

}  // namespace

Result Convert(const Bytes& com) {
  Result result;
  if (HasExeSignature(com)) {
    result.failure = Failure::kAlreadyExe;
    return result;
  }
  if (com.size() > kMaxComSize) {
    result.failure = Failure::kTooLarge;
    return result;
  }
  const uint32_t image_size = static_cast<uint32_t>(com.size());
  const uint32_t file_size = kHeaderSize + image_size;
  const uint32_t image_paragraphs = (image_size + tools::kParagraph - 1) / tools::kParagraph;

  tools::ExeHeader h{};
  std::memcpy(h.signature, "MZ", 2);
  h.last_page_bytes = static_cast<uint16_t>(file_size % tools::kPageSize);
  h.pages = static_cast<uint16_t>((file_size + tools::kPageSize - 1) / tools::kPageSize);
  h.header_paras = static_cast<uint16_t>(kHeaderSize / tools::kParagraph);
  h.min_alloc = static_cast<uint16_t>(kSegmentParagraphs - image_paragraphs);
  h.max_alloc = kMaxAlloc;
  h.ss = kPspRelative;
  h.sp = kComSp;
  h.ip = kComIp;
  h.cs = kPspRelative;
  h.reloc_offset = static_cast<uint16_t>(offsetof(tools::ExeHeader, packer_id));

  result.exe.resize(file_size);
  std::memcpy(result.exe.data(), &h, kHeaderSize);
  std::copy(com.begin(), com.end(), result.exe.begin() + kHeaderSize);
  return result;
}

}  // namespace comtoexe
