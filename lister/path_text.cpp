/*
 * Turns the bytes of a path into printable text, appended to the caller's string in a JSON or a
 * plain line form. AppendPathText walks the path one UTF-8 sequence at a time; Utf8Sequence
 * measures and decodes each, and the outcome decides whether the bytes are copied or escaped.
 * Bytes that are not valid UTF-8 are written in hex, and backslashes are doubled so that a real
 * one is not mistaken for the start of an escape.
 */
#include "lister/path_text.h"

#include <cstdint>

namespace pakscan {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr uint32_t kLastC0 = 0x1F;
constexpr uint32_t kDelete = 0x7F;
constexpr uint32_t kFirstC1 = 0x80;
constexpr uint32_t kLastC1 = 0x9F;
constexpr uint32_t kFirstSurrogate = 0xD800;
constexpr uint32_t kLastSurrogate = 0xDFFF;
constexpr uint32_t kLastCodePoint = 0x10FFFF;

// The length of the valid UTF-8 sequence at the start of `text` and its code point, or 0.
size_t Utf8Sequence(std::string_view text, uint32_t& code_point) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  // `text` must not be empty; the loop in AppendPathText sees to that.
  const uint8_t lead = byte(0);
  size_t length = 0;
  uint32_t smallest = 0;
  if (lead < 0x80) {
    code_point = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    // `smallest` is the least code point that needs this length. It exposes overlong forms: C0 AF
    // decodes to 2F, below 80, and is refused.
    length = 2, smallest = 0x80, code_point = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, smallest = 0x800, code_point = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, smallest = 0x10000, code_point = lead & 0x07u;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    // Each further byte adds six bits: C3 A9 gives 3, then 3 * 64 + 29h = E9h.
    code_point = (code_point << 6) | (byte(i) & 0x3Fu);
  }
  if (code_point < smallest || code_point > kLastCodePoint) return 0;
  if (code_point >= kFirstSurrogate && code_point <= kLastSurrogate) return 0;
  return length;
}

bool IsControl(uint32_t code_point) {
  return code_point <= kLastC0 || code_point == kDelete ||
         (code_point >= kFirstC1 && code_point <= kLastC1);
}

void AppendHexByte(std::string& out, std::string_view prefix, uint8_t value) {
  out += prefix;
  out += kHexDigits[value >> 4];
  out += kHexDigits[value & 0xF];
}

void AppendLineControl(std::string& out, std::string_view bytes, uint32_t code_point) {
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
      // The bytes of the sequence are escaped, not its code point: U+0085 comes out as \xc2\x85.
      for (char c : bytes) AppendHexByte(out, "\\x", static_cast<uint8_t>(c));
  }
}

void AppendJsonControl(std::string& out, uint32_t code_point) {
  // Two digits after "00" are enough, since IsControl accepts nothing above 9Fh.
  AppendHexByte(out, "\\u00", static_cast<uint8_t>(code_point));
}

}  // namespace

void AppendPathText(std::string& out, std::string_view path, PathForm form) {
  // The JSON forms carry a second level of escaping: four backslashes decode to two, so a JSON
  // reader gets the same doubled backslash and \x escapes as the line form shows.
  const std::string_view backslash = form == PathForm::kJson ? "\\\\\\\\" : "\\\\";
  const std::string_view byte_escape = form == PathForm::kJson ? "\\\\x" : "\\x";
  size_t i = 0;
  while (i < path.size()) {
    uint32_t code_point = 0;
    const size_t length = Utf8Sequence(path.substr(i), code_point);
    // An invalid sequence advances by one byte only, so decoding picks up again at the next: E2 82
    // 41 becomes \xe2\x82A.
    const std::string_view bytes = path.substr(i, length == 0 ? 1 : length);
    if (length == 0) {
      AppendHexByte(out, byte_escape, static_cast<uint8_t>(path[i]));
    } else if (code_point == '\\') {
      out += backslash;
    } else if (IsControl(code_point)) {
      if (form == PathForm::kJson) {
        AppendJsonControl(out, code_point);
      } else {
        AppendLineControl(out, bytes, code_point);
      }
    } else if (form == PathForm::kJson && code_point == '"') {
      out += "\\\"";
    } else {
      out += bytes;
    }
    i += bytes.size();
  }
}

}  // namespace pakscan
