// SPDX-License-Identifier: MIT
#include "pc/host/host_text.h"

#include "pc/host/cp437.h"

namespace pc {

namespace {
constexpr uint8_t kBell = 0x07;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kTab = 0x09;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kFirstPrintable = 0x20;
constexpr uint8_t kLastAscii = 0x7E;
}  // namespace

bool KeptControl(uint8_t byte) {
  return byte == kBell || byte == kBackspace || byte == kTab || byte == kLineFeed ||
         byte == kCarriageReturn;
}

void AppendHostText(std::string& out, uint8_t byte) {
  // Esc (1Bh) is below 20h and no kept control, so it goes out as a glyph, while LF (0Ah), just as
  // low, passes unchanged.
  if ((byte >= kFirstPrintable && byte <= kLastAscii) || KeptControl(byte)) {
    out += static_cast<char>(byte);
  } else {
    AppendGlyphUtf8(out, byte);
  }
}

std::string HostText(std::string_view cp437) {
  std::string out;
  // One byte for each character is the least the result takes; glyphs outside ASCII need more, and
  // the string then grows.
  out.reserve(cp437.size());
  for (char c : cp437) AppendHostText(out, static_cast<uint8_t>(c));
  return out;
}

}  // namespace pc
