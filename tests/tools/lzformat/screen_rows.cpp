// SPDX-License-Identifier: MIT
// Front-end style reading of report rows.
#include "screen_rows.h"

namespace lzformat::test {

// Cuts report text into rows and words and looks for the known phrases in them. Scanning byte by
// byte is enough for UTF-8, as a blank or line end never occurs inside a longer character.
std::vector<std::string> Tokens(std::string_view row) {
  std::vector<std::string> out;
  std::string current;
  for (const char c : row) {
    if (c == ' ') {
      if (!current.empty()) out.push_back(current);
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) out.push_back(current);
  return out;
}

std::vector<std::string> Rows(std::string_view text) {
  std::vector<std::string> rows;
  std::string current;
  for (const char c : text) {
    if (c == '\n') {
      rows.push_back(current);
      current.clear();
    } else if (c != '\r') {
      current.push_back(c);
    }
  }
  // Keeps a last row that has no line end. Text ending in one gains no empty row, while empty rows
  // in between are kept.
  if (!current.empty()) rows.push_back(current);
  return rows;
}

std::vector<std::string> PhrasesIn(std::string_view row) {
  std::vector<std::string> found;
  // The result follows the order of kPhrases, not that of the row, and names a repeated phrase
  // once.
  for (const std::string& p : kPhrases) {
    if (row.find(p) != std::string_view::npos) found.push_back(p);
  }
  return found;
}

}  // namespace lzformat::test
