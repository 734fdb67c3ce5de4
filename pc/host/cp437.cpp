// SPDX-License-Identifier: MIT
#include "pc/host/cp437.h"

namespace pc {

namespace {

bool IsControl(uint8_t b) {
  return b < 0x20 || b == 0x7F;
}

// Plain ASCII text is the same in code page 437 (controls kept) and in UTF-8.
bool IsAscii(std::string_view text) {
  for (char c : text) {
    // Where char is signed, bytes from 80h up are negative, so without the cast this test would
    // never be true.
    if (static_cast<uint8_t>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

void AppendGlyphUtf8(std::string& out, uint8_t byte) {
  AppendUtf8(out, Cp437Glyph(byte));
}

void AppendCp437AsUtf8(std::string& out, std::string_view text) {
  if (IsAscii(text)) {
    out.append(text);
    return;
  }
  for (char c : text) {
    auto b = static_cast<uint8_t>(c);
    if (IsControl(b)) {
      out += c;
    } else {
      AppendUtf8(out, Cp437Glyph(b));
    }
  }
}

std::string Cp437ToUtf8(std::string_view text) {
  if (IsAscii(text)) return std::string(text);
  std::string out;
  // Only a starting size: a glyph beyond ASCII takes two or more bytes in UTF-8, so the string may
  // still grow.
  out.reserve(text.size());
  AppendCp437AsUtf8(out, text);
  return out;
}

std::string Cp437GlyphsToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // There is no ASCII shortcut here, since it would let bytes such as 01h through as controls.
  for (char c : text) AppendUtf8(out, Cp437Glyph(static_cast<uint8_t>(c)));
  return out;
}

std::string Utf8ToCp437(std::string_view text) {
  if (IsAscii(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    char32_t cp = 0;
    size_t len = DecodeUtf8(text, pos, cp);
    if (len == 0) {
      out += '?';
      // Decoding resumes one byte on, which also keeps the loop from standing still on a zero
      // length.
      ++pos;
      continue;
    }
    auto byte = UnicodeToCp437(cp);
    out += byte ? static_cast<char>(*byte) : '?';
    pos += len;
  }
  return out;
}

}  // namespace pc
