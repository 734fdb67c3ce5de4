// SPDX-License-Identifier: MIT
// How a failure to unpack counts: a file that is not an EXEPACK program, or one whose packing
// this program does not know, is refused; one that contradicts itself is damaged.
#pragma once

#include "tools/upackexe/unpack.h"

namespace upackexe {

inline bool IsDamage(Failure failure) {
  switch (failure) {
    case Failure::kNotExe:
    case Failure::kNotExepack:
    case Failure::kNoMessage:
      return false;
    default:
      return true;
  }
}

}  // namespace upackexe
