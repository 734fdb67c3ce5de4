// SPDX-License-Identifier: MIT
#include "framed_screen.h"

#include <stdexcept>
#include <vector>

namespace e2e {

namespace {

// Builds the frame first and then lays the body's lines over the blank rows between the
// separators, so a line that would land on the frame throws instead of overwriting it.
constexpr int kHeadingRow = 1;
constexpr int kUpperSeparatorRow = 2;
constexpr int kLowerSeparatorRow = 24;
constexpr int kColumns = 80;

std::string Separator() {
  std::string line;
  for (int column = 0; column < kColumns; ++column) line += "\u2500";
  return line;
}

}  // namespace

std::string FramedScreen(const std::string& heading, int first, const std::string& body) {
  std::vector<std::string> rows(kLowerSeparatorRow);
  rows[kHeadingRow - 1] = heading;
  rows[kUpperSeparatorRow - 1] = Separator();
  rows[kLowerSeparatorRow - 1] = Separator();
  const std::string text = body.starts_with("\n") ? body.substr(1) : body;
  int row = first;
  for (size_t pos = 0; pos < text.size(); ++row) {
    // Checked before each line is stored: from row 3, 21 lines fill up to row 23 and a 22nd
    // throws.
    if (row <= kUpperSeparatorRow || row >= kLowerSeparatorRow) {
      throw std::invalid_argument("the body reaches row " + std::to_string(row));
    }
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    rows[row - 1] = text.substr(pos, end - pos);
    // Steps past the line end, so "a\n" and "a" both stop after one row.
    pos = end + 1;
  }
  std::string picture = "\n";  // the line end a picture starts with, so that row 1 may be blank
  for (const std::string& line : rows) picture += line + "\n";
  return picture;
}

}  // namespace e2e
