// SPDX-License-Identifier: MIT
#include "formats/identity.h"

namespace formats {

// Turns kinds and single flag bits into the fixed words used in records. kNotMz leaves the switch
// for the final return, which also serves values outside the enumeration.
std::string_view KindName(Kind kind) {
  switch (kind) {
    case Kind::kLzexe:
      return "lzexe";
    case Kind::kPklite:
      return "pklite";
    case Kind::kExepack:
      return "exepack";
    case Kind::kDiet:
      return "diet";
    case Kind::kTinyprog:
      return "tinyprog";
    case Kind::kWwpack:
      return "wwpack";
    case Kind::kNe:
      return "ne";
    case Kind::kPe:
      return "pe";
    case Kind::kLe:
      return "le";
    case Kind::kLx:
      return "lx";
    case Kind::kPlain:
      return "plain";
    case Kind::kNotMz:
      break;
  }
  return "not-mz";
}

// Expects one bit at a time: a mask of both flags matches no case and comes out as "truncated".
std::string_view FlagName(Flag flag) {
  switch (flag) {
    case kFlagExtra:
      return "extra";
    case kFlagTruncated:
      break;
  }
  return "truncated";
}

}  // namespace formats
