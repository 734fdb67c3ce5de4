// SPDX-License-Identifier: MIT
// What a tool prints for its screen: every line goes out through the one escape rule for host
// text (dosname/path_text.h), so that no byte of a name the tool was given, or of a file it read,
// reaches a terminal as a control sequence. Under PACKDESK the names are DOS names and nothing
// changes; run by hand on a name from a shell's wildcard, an escape byte shows as \x1b.
#pragma once

#include <memory>
#include <streambuf>

namespace tools {

// While it lives, standard output (std::cout) goes through the escape rule a line at a time; a
// flush sends the line so far (a question waiting for its answer). A row that standard output
// did not take fails std::cout (its bad bit), at the latest at the next flush.
class EscapedRows {
 public:
  EscapedRows();
  ~EscapedRows();
  EscapedRows(const EscapedRows&) = delete;
  EscapedRows& operator=(const EscapedRows&) = delete;

 private:
  class Buffer;
  std::unique_ptr<Buffer> buffer_;
  std::streambuf* previous_;
};

}  // namespace tools
