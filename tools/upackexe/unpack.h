// SPDX-License-Identifier: MIT
// The EXEPACK unpacker is the format library's (formats/exepack_unpack.h); upackexe names it as
// it always has.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/exepack_unpack.h"

namespace upackexe {

using Bytes = std::vector<uint8_t>;
using Failure = formats::ExepackFailure;
using Unpacked = formats::ExepackUnpacked;
using Result = formats::ExepackResult;

inline Result Unpack(const Bytes& file) {
  return formats::UnpackExepack(file);
}

}  // namespace upackexe
