// SPDX-License-Identifier: MIT
// Unpacking of programs packed by Microsoft EXEPACK, in memory: from the packed file's bytes to
// the bytes of an ordinary EXE file with the same load image, registers and relocations. The
// layout it reads is formats/exepack.h's.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/exe_file.h"

namespace formats {

enum class ExepackFailure {
  kNone,
  kTruncatedHeader,      // shorter than an EXE header
  kNotExe,               // no "MZ" / "ZM"
  kBadHeader,            // header sizes that contradict each other
  kImagePastFile,        // the header describes more bytes than the file holds
  kRelocationsPastFile,  // the EXE relocation table runs past the file
  kNotExepack,           // no EXEPACK variables block at CS:IP
  kVarsPastImage,        // the variables block or exepack_size runs past the load image
  kNoMessage,            // no "Packed file is corrupt" behind the unpacker
  kBadSkipLength,        // skip_len of 0 or beyond the packed data
  kStreamPastData,       // a command reads before the start of the packed data
  kStreamPastImage,      // a command writes before the start of the unpacked image
  kBadCommand,           // a command byte that is neither fill nor copy
  kRelocTablePastEnd,    // the relocation table does not end within exepack_size
  kRelocationOutside,    // a relocation that points outside the unpacked image
};

struct ExepackUnpacked {
  ExeFile program;             // the unpacked program: header fields, relocations, load image
  std::vector<uint8_t> exe;    // its file
  uint32_t vars_size = 0;      // 16 or 18: the size of the variables block
  uint32_t file_size = 0;      // bytes of the packed file
  uint32_t expected_size = 0;  // bytes its header accounts for (header and load image)
  uint32_t relocations = 0;    // entries of the unpacked program's relocation table
};

struct ExepackResult {
  ExepackFailure failure = ExepackFailure::kNone;
  ExepackUnpacked unpacked;  // valid when failure is kNone
};

// Unpacks a packed program file. Data behind the packed load image (file_size > expected_size)
// is not part of the result.
ExepackResult UnpackExepack(const std::vector<uint8_t>& file);

}  // namespace formats
