// SPDX-License-Identifier: MIT
// Programs compressed by LZEXE 0.90, 0.91 and 0.91e: the tag in the MZ header, the decompressor
// segment at CS:0 that starts with its data block, and the decompressor's first instructions.
// The compressor and decompressor in tools/lzformat write and read this layout.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "formats/finding.h"

namespace formats {

using namespace std::string_view_literals;

// The tag at 1Ch.
inline constexpr std::string_view kLzexeTag090 = "LZ09"sv;
inline constexpr std::string_view kLzexeTag091 = "LZ91"sv;  // 0.91 and 0.91e

// The versions as records name them.
inline constexpr std::string_view kLzexeVersion090 = "0.90"sv;
inline constexpr std::string_view kLzexeVersion091 = "0.91"sv;
inline constexpr std::string_view kLzexeVersion091e = "0.91e"sv;

// The compressed program's header: the fixed fields and the tag, no relocations.
inline constexpr uint16_t kLzexeHeaderParas = 2;

// The decompressor segment (CS:0).
inline constexpr uint16_t kLzexeEntryIp091 = 0x000E;     // 0.91: code start and entry IP
inline constexpr uint16_t kLzexeEntryIp090 = 0x0012;     // 0.90: code start
inline constexpr uint16_t kLzexeRelocTable091 = 0x0158;  // 0.91: relocation table
inline constexpr uint16_t kLzexeRelocTable090 = 0x019D;  // 0.90: relocation table

// The first 14 bytes at CS:0 of a 0.91 program (and of a 0.90 one, which adds two words).
#pragma pack(push, 1)
struct LzexeDataBlock {
  uint16_t ip;            // 00h: original IP
  uint16_t cs;            // 02h: original CS, relative to the image start
  uint16_t sp;            // 04h: original SP
  uint16_t ss;            // 06h: original SS, relative to the image start
  uint16_t packed_paras;  // 08h: compressed size in paragraphs
  uint16_t gap_paras;     // 0Ah: distance the stream is moved up before unpacking
  uint16_t stub_bytes;    // 0Ch: length of the decompressor segment in bytes
};
struct LzexeDataBlock090 {
  LzexeDataBlock common;  // 00h
  uint16_t checksum;      // 0Eh
  uint16_t spare;         // 10h
};
#pragma pack(pop)
static_assert(sizeof(LzexeDataBlock) == 14);
static_assert(sizeof(LzexeDataBlock090) == 18);

// The first instructions of LZEXE's own decompressor (push es; push cs; pop ds; mov cx,[0Ch];
// mov si,cx; dec si; mov di,si; mov bx,ds; add bx,[0Ah]; mov es,bx): at the entry point in 0.90
// and 0.91, one byte behind it in 0.91e.
inline constexpr std::string_view kLzexeEntryCode =
    "\x06\x0E\x1F\x8B\x0E\x0C\x00\x8B\xF1\x4E\x89\xF7\x8C\xDB\x03\x1E\x0A\x00\x8E\xC3"sv;

// LZEXE's finding: the version from the tag ("0.90", "0.91", "0.91e" when the entry code lies
// one byte behind the entry point); with another tag, an empty version when the header and the
// data block have LZEXE's layout or the entry code is there. The evidence is kLayout when they
// have, else kTag.
std::optional<Finding> FindLzexe(const ProgramStart& program);

}  // namespace formats
