// SPDX-License-Identifier: MIT
#include "dosname/path_text.h"

#include <algorithm>
#include <cstdint>

#include "dosname/code_page.h"
#include "dosname/hex.h"

namespace dosname {

namespace {

// Writes paths by walking them one UTF-8 character at a time, where a decoded length of 0 marks a
// byte outside valid UTF-8. AppendPathText escapes such a byte on the spot and goes on.
// AppendJsonPath instead checks the whole path first and then chooses between a string and base64,
// so AppendJsonString meets valid text only. Both append to the caller's string and leave what it
// already holds.
constexpr uint32_t kLastC0 = 0x1F;
constexpr uint32_t kDelete = 0x7F;
constexpr uint32_t kFirstC1 = 0x80;
constexpr uint32_t kLastC1 = 0x9F;

constexpr char kBase64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kBase64Padding = '=';
constexpr size_t kBase64GroupBytes = 3;
constexpr int kBase64DigitBits = 6;
constexpr uint32_t kBase64DigitMask = 0x3F;

bool IsControl(char32_t code_point) {
  return code_point <= kLastC0 || code_point == kDelete ||
         (code_point >= kFirstC1 && code_point <= kLastC1);
}

void AppendHexByte(std::string& out, std::string_view prefix, uint8_t value) {
  out += prefix;
  out += HexDigit(static_cast<uint8_t>(value >> 4), HexCase::kSmall);
  out += HexDigit(static_cast<uint8_t>(value), HexCase::kSmall);
}

void AppendLineControl(std::string& out, std::string_view bytes, char32_t code_point) {
  switch (code_point) {
    case '\t':
      out += "\\t";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    default:
      // Escapes the bytes of the character, not its code point, so that they can be read back:
      // U+009B gives \xc2\x9b.
      for (char c : bytes) AppendHexByte(out, "\\x", static_cast<uint8_t>(c));
  }
}

bool IsValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    char32_t code_point = 0;
    const size_t length = DecodeUtf8(text, i, code_point);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

// A JSON string of text that is valid UTF-8.
void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (size_t i = 0; i < text.size();) {
    char32_t code_point = 0;
    // Valid text is a precondition here: a length of 0 would leave i in place and the loop would
    // not end.
    const size_t length = DecodeUtf8(text, i, code_point);
    if (code_point == '"' || code_point == '\\') {
      out += '\\';
      out += static_cast<char>(code_point);
    } else if (IsControl(code_point)) {
      // Two digits are enough, since the highest control character is U+009F.
      AppendHexByte(out, "\\u00", static_cast<uint8_t>(code_point));
    } else {
      out += text.substr(i, length);
    }
    i += length;
  }
  out += '"';
}

// Each group of three bytes as four digits of six bits, the last group padded.
void AppendBase64(std::string& out, std::string_view bytes) {
  for (size_t i = 0; i < bytes.size(); i += kBase64GroupBytes) {
    const size_t count = std::min(kBase64GroupBytes, bytes.size() - i);
    uint32_t group = 0;
    for (size_t k = 0; k < kBase64GroupBytes; ++k) {
      // Missing bytes of the last group count as zero: the single byte 4Dh makes the group
      // 4D0000h.
      const uint8_t byte = k < count ? static_cast<uint8_t>(bytes[i + k]) : 0;
      group = group << 8 | byte;
    }
    for (size_t digit = 0; digit <= kBase64GroupBytes; ++digit) {
      const int shift = kBase64DigitBits * static_cast<int>(kBase64GroupBytes - digit);
      // A group of count bytes fills count + 1 digits and the rest is padding, so 4Dh alone gives
      // "TQ==".
      out += digit <= count ? kBase64Digits[(group >> shift) & kBase64DigitMask] : kBase64Padding;
    }
  }
}

}  // namespace

void AppendPathText(std::string& out, std::string_view path, PathForm form) {
  size_t i = 0;
  while (i < path.size()) {
    char32_t code_point = 0;
    const size_t length = DecodeUtf8(path, i, code_point);
    // An invalid byte is taken alone, so decoding resumes at the very next byte and the loop moves
    // on in every case.
    const std::string_view bytes = path.substr(i, length == 0 ? 1 : length);
    if (length == 0) {
      AppendHexByte(out, "\\x", static_cast<uint8_t>(path[i]));
    } else if (code_point == '\\') {
      out += form == PathForm::kNotice ? "\\" : "\\\\";
    } else if (IsControl(code_point)) {
      AppendLineControl(out, bytes, code_point);
    } else {
      out += bytes;
    }
    i += bytes.size();
  }
}

void AppendJsonPath(std::string& out, std::string_view path) {
  // An empty path counts as valid and becomes an empty string.
  if (IsValidUtf8(path)) return AppendJsonString(out, path);
  out += "{\"bytes\":\"";
  // Base64 digits and padding include neither quote nor backslash, so they need no JSON escape.
  AppendBase64(out, path);
  out += "\"}";
}

}  // namespace dosname
