#include "frontend/screen_readback.h"

#include "frontend/frame.h"
#include "toolkit/video.h"

namespace packdesk {

std::string ReadRow(int16_t row) {
  std::string text(static_cast<size_t>(kScreenColumns), ' ');
  int16_t page = 0;
  int16_t column = kFirstColumn;
  int16_t length = kScreenColumns;
  ReadScreen(text, page, row, column, length);
  return text;
}

bool PhraseOnRows(std::string_view phrase, int16_t last_row) {
  for (int16_t row = kFirstScannedRow; row <= last_row; ++row) {
    if (ReadRow(row).find(phrase) != std::string::npos) return true;
  }
  return false;
}

}  // namespace packdesk
