// SPDX-License-Identifier: MIT
// File services on DOS handles that turn every outcome, critical errors included, into a result
// code: 0 success, 1 unknown mode, 2 short date or time text, 1-12 or 255 a critical error,
// 256 + n DOS error n.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "pc/dos/find.h"

namespace packdesk {

// FileOpen's modes: 0 and 2 open with the access byte (kAccessRead: read only), 1 creates, 3
// opens and goes to the file's last byte. An empty name closes the handle.
inline constexpr int16_t kOpenExisting = 0;
inline constexpr int16_t kOpenCreate = 1;
inline constexpr int16_t kOpenAtLastByte = 3;
inline constexpr int16_t kAccessRead = 0;
// FileStamp's modes and the length of its texts, hh:mm:ss and mm/dd/yy.
inline constexpr int16_t kStampRead = 1;
inline constexpr int16_t kStampWrite = 2;
inline constexpr size_t kStampTextLength = 8;
// FileAttrib's modes.
inline constexpr int16_t kAttribRead = 1;
inline constexpr int16_t kAttribWrite = 2;
// FileFind's modes. A found-name text receives the name in its first 13 characters, as DOS's
// search record holds it (the first 12 of a longer name); one of kWholeFoundNameLength
// characters or more receives the whole name, zero-ended.
inline constexpr int16_t kFindFirst = 1;
inline constexpr int16_t kFindNext = 2;
inline constexpr size_t kFoundNameLength = sizeof(pc::dos::FindRecord::name);
inline constexpr size_t kWholeFoundNameLength = pc::dos::kLongNameBytes;

void FileOpen(int16_t& mode, std::string& name, int16_t& access, int16_t& attributes,
              int16_t& handle, int16_t& result);
void FileSize(int16_t& handle, int32_t& size, int16_t& result);
void FileStamp(int16_t& handle, int16_t& mode, std::string& time, std::string& date,
               int16_t& result);
void FileAttrib(std::string& name, int16_t& mode, int16_t& attributes, int16_t& result);
void FileFind(std::string& spec, int16_t& attributes, std::string& found, int16_t& mode,
              int16_t& result);
void FileDelete(std::string& name, int16_t& result);

}  // namespace packdesk
