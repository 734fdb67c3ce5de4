// SPDX-License-Identifier: MIT
// LZEXE-compressed programs, versions 0.90 and 0.91, as the compressor and the commands see them.
// The format itself (layout, bit stream, relocation tables, EXE files and the decompression) is
// the format library's; here it goes under the names the compressor and the commands use.
#pragma once

#include <cstdint>

#include "formats/exe_file.h"
#include "formats/format_error.h"
#include "formats/lz_stream.h"
#include "formats/lzexe.h"
#include "formats/lzexe_relocs.h"
#include "formats/lzexe_unpack.h"
#include "tools/common/exe_header.h"

namespace lzformat {

// Signatures at header offset 1Ch, four characters each.
inline constexpr const char* kSignature090 = formats::kLzexeTag090.data();
inline constexpr const char* kSignature091 = formats::kLzexeTag091.data();

// Decompressor segment (CS:0) layout.
inline constexpr uint16_t kEntryIp = formats::kLzexeEntryIp091;
inline constexpr uint16_t kEntryIp090 = formats::kLzexeEntryIp090;
inline constexpr uint16_t kRelocTable091 = formats::kLzexeRelocTable091;
inline constexpr uint16_t kRelocTable090 = formats::kLzexeRelocTable090;

// The data block at CS:0 of a 0.91 program, and the longer one of a 0.90 program.
using DataBlock = formats::LzexeDataBlock;
using DataBlock090 = formats::LzexeDataBlock090;

using formats::FormatError;
using formats::LzVersion;
using formats::Problem;

using formats::DecodedStream;
using formats::DecodeStream;
using formats::EncodeStream;
using formats::kCountEnd;
using formats::kCountSegment;
using formats::kFarMatchBits;
using formats::kFarWindow;
using formats::kLiteralBits;
using formats::kLongMatchBits;
using formats::kMaxInlineLength;
using formats::kMaxMatch;
using formats::kMaxShortLength;
using formats::kMinMatch;
using formats::kNearWindow;
using formats::kShortMatchBits;
using formats::Token;
using formats::TokenBits;

using formats::DecodeRelocs090;
using formats::DecodeRelocs091;
using formats::EncodeRelocs091;
using formats::kRelocEnd;
using formats::kRelocGroups090;
using formats::kRelocGroupSegment;
using formats::kRelocSkip;
using formats::kRelocSkipBytes;

using formats::DeclaredFileSize;
using formats::ExeFile;
using formats::LinearAddress;
using formats::ParseExe;
using formats::ReadHeader;
using formats::WriteExe;

using formats::DecompressExe;
using formats::ExtraAllocParas;
using formats::kExtraAllocParas;
using formats::kLzHeaderBytes;
using formats::kMaxImageBytes;
using formats::kNoMaxAlloc;
using formats::LzSignature;
using formats::LzVersionName;
using formats::UnpackedProgram;

}  // namespace lzformat
