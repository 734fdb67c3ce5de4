// SPDX-License-Identifier: MIT
// The paths a host scan takes: those of the command line, then those of a list read from a file
// or standard input (--files-from), one a line (LF) or, with --null, each ended by a NUL. The list
// is read as the scan goes, one path at a time, so a list of any length takes the memory of its
// longest path. Empty entries are passed over; every other byte, a CR before the LF too, is part
// of the path.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace pakscan {

// The name that stands for standard input in --files-from=-.
inline constexpr char kStandardInputName[] = "-";

class PathList {
 public:
  PathList(std::vector<std::string> given, char separator)
      : given_(std::move(given)), separator_(separator) {}
  ~PathList();
  PathList(const PathList&) = delete;
  PathList& operator=(const PathList&) = delete;

  // Reads the list `name` after the paths given: the file of that name, or `standard_input` for
  // kStandardInputName. A list that cannot be opened ends the paths with its error.
  void ReadList(const std::string& name, std::FILE* standard_input);

  // The next path into `path`; false when there are no more, or reading the list failed.
  bool Next(std::string& path);
  // The name of the list, and the errno of the open or read of it that failed, or 0.
  const std::string& list_name() const { return list_name_; }
  int error() const { return error_; }

 private:
  std::vector<std::string> given_;
  size_t next_given_ = 0;
  char separator_;
  std::string list_name_;
  std::FILE* list_ = nullptr;
  bool owns_list_ = false;
  int error_ = 0;
};

}  // namespace pakscan
