// SPDX-License-Identifier: MIT
#include "frontend/screen_readback.h"

#include "frontend/frame.h"
#include "pc/host/cp437.h"
#include "toolkit/video.h"

namespace packdesk {

// Reads the screen one row at a time through ReadScreen and looks in it for a phrase converted to
// code page 437. PhraseOnRows drives the other two functions and tests each row by itself, so a
// phrase that wraps onto the next row is not found.
std::string ReadRow(int16_t row) {
  std::string text(static_cast<size_t>(kScreenColumns), ' ');
  int16_t page = 0;
  int16_t column = kFirstColumn;
  int16_t length = kScreenColumns;
  ReadScreen(text, page, row, column, length);
  return text;
}

bool RowHolds(const std::string& row, std::string_view phrase) {
  return row.find(pc::Utf8ToCp437(phrase)) != std::string::npos;
}

bool PhraseOnRows(std::string_view phrase, int16_t last_row) {
  for (int16_t row = kFirstScannedRow; row <= last_row; ++row) {
    if (RowHolds(ReadRow(row), phrase)) return true;
  }
  return false;
}

}  // namespace packdesk
