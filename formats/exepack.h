// SPDX-License-Identifier: MIT
// The layout of a program packed by Microsoft EXEPACK: the variables block at the packed
// program's CS:0, the command bytes of the packed data and the fixed texts of the unpacker.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "formats/finding.h"
#include "formats/mz_header.h"

namespace formats {

// The variables block. The 16-byte form has no skip_len: its signature sits at 0Eh.
#pragma pack(push, 1)
struct ExepackVars {
  uint16_t real_ip;       // 00h: the program's own IP
  uint16_t real_cs;       // 02h: the program's own CS, relative to the image start
  uint16_t mem_start;     // 04h: scratch for the unpacker (the load segment at run time)
  uint16_t exepack_size;  // 06h: bytes of variables + unpacker + message + relocation table
  uint16_t real_sp;       // 08h: the program's own SP
  uint16_t real_ss;       // 0Ah: the program's own SS, relative to the image start
  uint16_t dest_len;      // 0Ch: paragraphs of the unpacked image
  uint16_t skip_len;      // 0Eh: paragraphs between packed data and this block, plus 1
  uint8_t signature[2];   // 10h: "RB"
};
#pragma pack(pop)
static_assert(sizeof(ExepackVars) == 18);

inline constexpr uint32_t kExepackVarsShort = 16;  // without skip_len
inline constexpr uint32_t kExepackVarsLong = 18;   // with skip_len
inline constexpr std::string_view kExepackSignature = "RB";
// Printed by the unpacker on bad data; the relocation table follows it directly.
inline constexpr std::string_view kExepackMessage = "Packed file is corrupt";
// The relocation table: for each group i, a count word and that many offsets in segment i*1000h.
inline constexpr uint32_t kExepackRelocationGroups = 16;
inline constexpr uint32_t kExepackGroupBytes = 0x10000;

// Where a program's header puts EXEPACK's variables block, when the header is one EXEPACK leaves:
// no relocations in the header (the unpacker applies them itself), an entry point at CS:16 or
// CS:18 (just behind a block of that size at CS:0) and the block inside the load image. The
// program is EXEPACK's when the block's last two bytes, at `signature_at`, are kExepackSignature.
struct ExepackVarsPlace {
  uint32_t at;            // file offset of the block
  uint32_t size;          // kExepackVarsShort or kExepackVarsLong
  uint32_t signature_at;  // file offset of the signature, the block's last two bytes
};

inline std::optional<ExepackVarsPlace> FindExepackVars(const MzHeader& h) {
  if (h.relocations != 0 || (h.ip != kExepackVarsShort && h.ip != kExepackVarsLong)) {
    return std::nullopt;
  }
  const std::optional<uint32_t> image_end = DeclaredSize(h);
  if (!image_end || h.last_page_bytes == kPageSize) return std::nullopt;
  if (ImageStart(h) < kPackerFieldsAt) return std::nullopt;
  const uint32_t at = EntrySegmentStart(h);
  if (uint64_t{at} + h.ip > *image_end) return std::nullopt;
  return ExepackVarsPlace{at, h.ip, at + h.ip - uint32_t{kExepackSignature.size()}};
}

// Commands of the packed data, read backwards from its end: the command byte, then a count word,
// then (fill) one byte to repeat or (copy) the bytes to copy.
inline constexpr uint8_t kExepackFill = 0xB0;
inline constexpr uint8_t kExepackCopy = 0xB2;
inline constexpr uint8_t kExepackLastCommand = 0x01;  // set on the command that ends the data
inline constexpr uint8_t kExepackPadding = 0xFF;      // fills the packed data up to a paragraph
inline constexpr uint32_t kExepackMaxPadding = 16;

// EXEPACK's finding: kLayout when the signature closes the variables block where the header
// puts it; no version.
std::optional<Finding> FindExepack(const ProgramStart& program);

}  // namespace formats
