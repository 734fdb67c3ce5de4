// SPDX-License-Identifier: MIT
// DOS directory search (interrupt 21h, functions 1Ah, 4Eh and 4Fh) into the find record at the
// disk transfer address.
#pragma once

#include <cstdint>
#include <string_view>

#include "dosname/host_names.h"
#include "pc/dos/status.h"

namespace pc::dos {

#pragma pack(push, 1)
// The record DOS fills at the disk transfer address.
struct FindRecord {
  uint8_t search[21];  // 00h: DOS's own: where the search stands
  uint8_t attribute;   // 15h: attribute byte of the entry found
  uint16_t time;       // 16h: DOS time word
  uint16_t date;       // 18h: DOS date word
  uint32_t size;       // 1Ah: file size in bytes
  char name[13];       // 1Eh: name and extension with their dot, zero-ended
};
#pragma pack(pop)
static_assert(sizeof(FindRecord) == 43);

inline constexpr size_t kLongNameBytes = dosname::kLongestDosName + 1;

// The disk transfer area of a search on this platform: DOS's record followed by the entry's
// whole name. Host names, and the stand-ins in their DOS names, can be longer than DOS's 12
// characters: `name` then holds the first 12, and `long_name` always holds the whole name (code
// page 437, zero-ended).
struct FindData {
  FindRecord record;
  char long_name[kLongNameBytes];
};

void SetDta(FindData* dta);                                    // 1Ah
Status FindFirst(std::string_view spec, uint16_t attributes);  // 4Eh
Status FindNext();                                             // 4Fh

}  // namespace pc::dos
