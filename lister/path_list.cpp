// SPDX-License-Identifier: MIT
#include "lister/path_list.h"

#include <cerrno>
#include <cstdio>

namespace pakscan {

PathList::~PathList() {
  // Standard input belongs to the caller and stays open.
  if (owns_list_) std::fclose(list_);
}

void PathList::ReadList(const std::string& name, std::FILE* standard_input) {
  list_name_ = name;
  if (name == kStandardInputName) {
    list_ = standard_input;
    return;
  }
  list_ = std::fopen(name.c_str(), "re");
  owns_list_ = list_ != nullptr;
  if (list_ == nullptr) error_ = errno;
}

bool PathList::Next(std::string& path) {
  if (next_given_ < given_.size()) {
    path = given_[next_given_++];
    return true;
  }
  if (list_ == nullptr || error_ != 0) return false;
  path.clear();
  // Cleared so that an errno left by an earlier call is not taken for this read's; if the read
  // sets none, EIO stands in.
  errno = 0;
  for (int c; (c = std::getc(list_)) != EOF;) {
    // getc gives bytes as unsigned values, so the separator is converted to match.
    if (c != static_cast<unsigned char>(separator_)) {
      path += static_cast<char>(c);
    } else if (!path.empty()) {
      return true;
    }
  }
  if (std::ferror(list_) != 0) {
    error_ = errno != 0 ? errno : EIO;
    return false;
  }
  // A last entry without its separator still counts as a path.
  return !path.empty();
}

}  // namespace pakscan
