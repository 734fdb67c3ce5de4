#include "dosname/path_text.h"

#include <cstdint>

#include "dosname/code_page.h"

namespace dosname {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr uint32_t kLastC0 = 0x1F;
constexpr uint32_t kDelete = 0x7F;
constexpr uint32_t kFirstC1 = 0x80;
constexpr uint32_t kLastC1 = 0x9F;

bool IsControl(char32_t code_point) {
  return code_point <= kLastC0 || code_point == kDelete ||
         (code_point >= kFirstC1 && code_point <= kLastC1);
}

void AppendHexByte(std::string& out, std::string_view prefix, uint8_t value) {
  out += prefix;
  out += kHexDigits[value >> 4];
  out += kHexDigits[value & 0xF];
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
      for (char c : bytes) AppendHexByte(out, "\\x", static_cast<uint8_t>(c));
  }
}

void AppendJsonControl(std::string& out, char32_t code_point) {
  AppendHexByte(out, "\\u00", static_cast<uint8_t>(code_point));
}

}  // namespace

void AppendPathText(std::string& out, std::string_view path, PathForm form) {
  const std::string_view backslash = form == PathForm::kJson     ? "\\\\\\\\"
                                     : form == PathForm::kNotice ? "\\"
                                                                 : "\\\\";
  const std::string_view byte_escape = form == PathForm::kJson ? "\\\\x" : "\\x";
  size_t i = 0;
  while (i < path.size()) {
    char32_t code_point = 0;
    const size_t length = DecodeUtf8(path, i, code_point);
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

}  // namespace dosname
