#include "frontend/screen_readback.h"

#include "toolkit/video.h"

namespace packdesk {

namespace {

constexpr int16_t kRowLength = 80;

}  // namespace

std::string ReadRow(int16_t row) {
  std::string text(static_cast<size_t>(kRowLength), ' ');
  int16_t page = 0;
  int16_t column = 1;
  int16_t length = kRowLength;
  ReadScreen(text, page, row, column, length);
  return text;
}

bool PhraseOnRows(std::string_view phrase, int16_t last_row) {
  for (int16_t row = 1; row <= last_row; ++row) {
    if (ReadRow(row).find(phrase) != std::string::npos) return true;
  }
  return false;
}

}  // namespace packdesk
