// SPDX-License-Identifier: MIT
// The BIOS data area at segment 0040h: the fields the BIOS services keep and the programs read.
#pragma once

#include <cstdint>

namespace pc::bda {

inline constexpr uint16_t kSegment = 0x0040;

inline constexpr uint16_t kEquipment = 0x10;     // word: installed hardware; bits 4-5: video mode
inline constexpr uint16_t kShiftFlags = 0x17;    // byte: shift-key state (int 16h, function 02h)
inline constexpr uint16_t kAltKeypad = 0x19;     // byte: Alt-numeric-keypad work byte
inline constexpr uint16_t kKeyHead = 0x1A;       // word: type-ahead buffer head, offset in 0040h
inline constexpr uint16_t kKeyTail = 0x1C;       // word: type-ahead buffer tail, offset in 0040h
inline constexpr uint16_t kKeyBuffer = 0x1E;     // 16 key words, 1Eh to 3Dh
inline constexpr uint16_t kKeyBufferEnd = 0x3E;  // first offset past the buffer
inline constexpr uint16_t kVideoMode = 0x49;     // byte: current video mode (int 10h, function 0Fh)
inline constexpr uint16_t kTextColumns = 0x4A;   // word: text columns
inline constexpr uint16_t kPageSize = 0x4C;      // word: bytes of one video page
inline constexpr uint16_t kCursorPos = 0x50;     // 8 words, one per page: column (low), row (high)
inline constexpr uint16_t kCursorShape = 0x60;   // word: end scan line (low), start line (high)
inline constexpr uint16_t kActivePage = 0x62;    // byte: displayed video page
inline constexpr uint16_t kCrtBase = 0x63;       // word: CRT controller base port (3D4h or 3B4h)
inline constexpr uint16_t kTicks = 0x6C;         // dword: timer ticks since midnight
inline constexpr uint16_t kMidnight = 0x70;      // byte: non-zero once the ticks passed midnight
inline constexpr uint16_t kKeyboardStatus = 0x96;  // byte: bit 4 set for a 101/102-key keyboard

// Bits of the equipment word's initial video mode field (bits 4-5).
inline constexpr uint16_t kEquipVideoMask = 0x0030;
inline constexpr uint16_t kEquipVideoColor80 = 0x0020;  // 80x25 colour
inline constexpr uint16_t kEquipVideoMono = 0x0030;     // 80x25 monochrome

// Bits of the shift-flag byte.
inline constexpr uint8_t kShiftRight = 0x01;
inline constexpr uint8_t kShiftLeft = 0x02;
inline constexpr uint8_t kShiftCtrl = 0x04;
inline constexpr uint8_t kShiftAlt = 0x08;

inline constexpr uint8_t kEnhancedKeyboard = 0x10;  // bit of kKeyboardStatus

inline constexpr uint32_t kTicksPerDay = 0x1800B0;  // 1,573,040: the count at which midnight passes

}  // namespace pc::bda
