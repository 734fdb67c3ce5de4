// SPDX-License-Identifier: MIT
// DOS handle functions (interrupt 21h): create, create new, open, close, read, write, seek, device
// information, and a file's date and time.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "pc/dos/status.h"

namespace pc::dos {

inline constexpr uint16_t kStdIn = 0;
inline constexpr uint16_t kStdOut = 1;
inline constexpr uint16_t kStdErr = 2;

// Access byte of function 3Dh (bits 0-2).
inline constexpr uint8_t kAccessRead = 0;
inline constexpr uint8_t kAccessWrite = 1;
inline constexpr uint8_t kAccessReadWrite = 2;

// Bits of the device information word (function 4400h).
inline constexpr uint16_t kDevConsoleInput = 0x0001;
inline constexpr uint16_t kDevConsoleOutput = 0x0002;
inline constexpr uint16_t kDevIsDevice = 0x0080;

enum class SeekOrigin : uint8_t { kStart = 0, kCurrent = 1, kEnd = 2 };

// Names are code page 437, read up to their first zero byte (or the end of the view).
Status Create(std::string_view name, uint16_t attributes, uint16_t& handle);  // 3Ch
// 5Bh: creates the file only when no entry of that name exists (error 80, file exists, else).
Status CreateNew(std::string_view name, uint16_t attributes, uint16_t& handle);
Status Open(std::string_view name, uint8_t access, uint16_t& handle);                   // 3Dh
Status Close(uint16_t handle);                                                          // 3Eh
Status Read(uint16_t handle, std::span<uint8_t> buffer, uint16_t& count);               // 3Fh
Status Write(uint16_t handle, std::span<const uint8_t> data, uint16_t& count);          // 40h
Status Seek(uint16_t handle, SeekOrigin origin, int32_t distance, uint32_t& position);  // 42h
Status GetDeviceInfo(uint16_t handle, uint16_t& info);                                  // 4400h
Status GetFileDateTime(uint16_t handle, uint16_t& time, uint16_t& date);                // 5700h
Status SetFileDateTime(uint16_t handle, uint16_t time, uint16_t date);                  // 5701h

}  // namespace pc::dos
