// SPDX-License-Identifier: MIT
// Programs compressed by PKLITE: its version word and copyright text behind the MZ header's fixed
// fields, and the entry point its programs have.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "formats/finding.h"

namespace formats {

// PKLITE's fields, at kPackerFieldsAt (1Ch).
#pragma pack(push, 1)
struct PkliteFields {
  uint16_t version;   // 1Ch: low 12 bits the version (10Fh is 1.15); 1000h: "extra" compression
  char copyright[6];  // 1Eh: "PKLITE" or "PKlite", the start of the copyright text
};
#pragma pack(pop)
static_assert(sizeof(PkliteFields) == 8);

inline constexpr uint16_t kPkliteVersionBits = 0x0FFF;
inline constexpr uint16_t kPkliteExtra = 0x1000;
inline constexpr std::string_view kPkliteCopyright = "PKLITE";
inline constexpr std::string_view kPkliteCopyrightMixed = "PKlite";

// The header of the programs PKLITE 1.00 to 2.01 writes: at most one relocation, and the entry
// at FFF0h:0100h, the image start seen as a program segment prefix.
inline constexpr uint16_t kPkliteMaxRelocations = 1;
inline constexpr uint16_t kPkliteEntryIp = 0x0100;
inline constexpr uint16_t kPkliteEntryCs = 0xFFF0;

// The version a version word gives: the major number from bits 8-11, the minor from the low byte
// in two decimal digits (10Fh: "1.15", 201h: "2.01"); empty when the low byte is not below 100.
std::string PkliteVersion(uint16_t word);

// PKLITE's finding: the copyright text at 1Eh, with the version and the flag "extra" from the
// version word; kLayout when the header's relocations and entry point are PKLITE's too, else kTag.
std::optional<Finding> FindPklite(const ProgramStart& program);

}  // namespace formats
