// SPDX-License-Identifier: MIT
// The records of a host scan on their way to standard output, always in whole records: held
// until a batch has gathered (at a terminal, each record as it comes), then handed to the stream
// and flushed at once, so that neither the stream's own buffer nor a stop between two writes
// leaves part of a record written.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace pakscan {

class RecordOutput {
 public:
  explicit RecordOutput(std::FILE* out);

  // Adds a whole record (its line end included). Once a write has failed nothing more is
  // written.
  void Add(std::string_view record);
  // Writes the records held.
  void Flush();
  // The errno of the write that failed, or 0.
  int error() const { return error_; }
  // Whether the records go to a terminal.
  bool at_terminal() const { return at_terminal_; }

 private:
  std::FILE* out_;
  bool at_terminal_;
  std::string held_;
  int error_ = 0;
};

}  // namespace pakscan
