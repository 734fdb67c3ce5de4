// UTF-8 sequences pass as they are; everything else is escaped byte by byte.
#include "tools/lzformat/printable_name.h"

#include <cstdint>
#include <cstdio>

namespace lzformat {
namespace {

// Walks the name from the front, one UTF-8 sequence or one invalid byte at a time. Sequence
// decodes and validates, IsControl judges the code point, and the piece is then copied, doubled if
// it is a backslash, or passed to Escape byte by byte. Each round consumes at least one byte, so
// the loop ends for any input.
constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kDelete = 0x7F;
constexpr char32_t kFirstC1 = 0x80;
constexpr char32_t kLastC1 = 0x9F;

// Length of the valid UTF-8 sequence at the start of `s` and its code point; 0 when invalid.
size_t Sequence(std::string_view s, char32_t& code) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  const uint8_t lead = byte(0);
  size_t length;
  char32_t min;
  if (lead < 0x80) {
    code = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, min = 0x80, code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, min = 0x800, code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, min = 0x10000, code = lead & 0x07;
  } else {
    return 0;
  }
  if (s.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3F);
  }
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  // `min` refuses overlong forms: C0 AF would decode to 2Fh, which is below 80h.
  if (code < min || code > 0x10FFFF || surrogate) return 0;
  return length;
}

bool IsControl(char32_t code) {
  return code < kBlank || code == kDelete || (code >= kFirstC1 && code <= kLastC1);
}

void Escape(uint8_t b, std::string& out) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "\\x%02X", b);
  out += buf;
}

}  // namespace

std::string PrintableName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  while (!name.empty()) {
    char32_t code = 0;
    const size_t valid = Sequence(name, code);
    // Only one byte is given up when invalid, so a good character right after it survives: E2 41
    // becomes \xE2 and A.
    const size_t length = valid == 0 ? 1 : valid;
    if (valid == 0 || IsControl(code)) {
      for (size_t i = 0; i < length; ++i) Escape(static_cast<uint8_t>(name[i]), out);
    } else if (code == '\\') {
      out += "\\\\";
    } else {
      out.append(name.substr(0, length));
    }
    name.remove_prefix(length);
  }
  return out;
}

}  // namespace lzformat
