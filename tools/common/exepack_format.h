// The layout of a program packed by Microsoft EXEPACK: the variables block at the packed
// program's CS:0, the command bytes of the packed data and the fixed texts of the unpacker.
#pragma once

#include <bit>
#include <cstdint>
#include <string_view>

namespace tools {

static_assert(std::endian::native == std::endian::little, "file words are read in place");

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

// Commands of the packed data, read backwards from its end: the command byte, then a count word,
// then (fill) one byte to repeat or (copy) the bytes to copy.
inline constexpr uint8_t kExepackFill = 0xB0;
inline constexpr uint8_t kExepackCopy = 0xB2;
inline constexpr uint8_t kExepackLastCommand = 0x01;  // set on the command that ends the data
inline constexpr uint8_t kExepackPadding = 0xFF;      // fills the packed data up to a paragraph
inline constexpr uint32_t kExepackMaxPadding = 16;

}  // namespace tools
