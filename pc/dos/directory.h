// SPDX-License-Identifier: MIT
// DOS directory functions (interrupt 21h): current drive and directory, delete, attributes,
// rename.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/dos/status.h"

namespace pc::dos {

// Attribute bits of a directory entry.
inline constexpr uint16_t kAttrReadOnly = 0x01;
inline constexpr uint16_t kAttrHidden = 0x02;
inline constexpr uint16_t kAttrSystem = 0x04;
inline constexpr uint16_t kAttrVolume = 0x08;
inline constexpr uint16_t kAttrDirectory = 0x10;
inline constexpr uint16_t kAttrArchive = 0x20;

uint8_t GetCurrentDrive();  // 19h: 0 = A, 2 = C
// 47h: drive 0 = current, 1 = A, ...; the path without drive and without leading backslash
// ("" for the root), code page 437.
Status GetCurrentDirectory(uint8_t drive, std::string& path);
Status Delete(std::string_view name);                               // 41h
Status GetAttributes(std::string_view name, uint16_t& attributes);  // 4300h
Status SetAttributes(std::string_view name, uint16_t attributes);   // 4301h
Status Rename(std::string_view from, std::string_view to);          // 56h

}  // namespace pc::dos
