// SPDX-License-Identifier: MIT
// What is wrong with an EXE file or an LZEXE-compressed program that is being taken apart or put
// together; callers word their own messages from it.
#pragma once

#include <stdexcept>
#include <string>

namespace formats {

enum class Problem {
  kNotExe,             // no "MZ" or "ZM"
  kHeaderTruncated,    // shorter than the fixed header
  kBadHeaderSizes,     // page count, last-page bytes or header size do not fit together
  kFileTruncated,      // the file ends before the size its header gives
  kRelocsPastFile,     // the relocation table runs past the end of the file
  kRelocOutsideImage,  // a relocation points outside the load image
  kRelocUnencodable,   // relocation at address 0 or twice at one address
  kTooLarge,           // does not fit the compressed layout
  kNotLzexe,           // no LZEXE signature
  kBadLayout,          // the decompressor segment lies outside the file
  kStreamOverrun,      // the bit stream runs past its data
  kImageOverrun,       // the bit stream writes past the image it may fill
  kBadDistance,        // a match reaches back before the image start
  kRelocTableOverrun,  // the relocation table never ends inside the file
  kTooManyRelocs,      // more relocations than an EXE header can count
};

class FormatError : public std::runtime_error {
 public:
  FormatError(Problem problem, const std::string& what)
      : std::runtime_error(what), problem_(problem) {}
  Problem problem() const { return problem_; }

 private:
  Problem problem_;
};

}  // namespace formats
