// SPDX-License-Identifier: MIT
#include "dosname/host_names.h"

#include <cstdint>
#include <optional>

#include "dosname/code_page.h"
#include "dosname/hex.h"

namespace dosname {

namespace {

constexpr char kStandInOpen = '{';
constexpr char kStandInClose = '}';
// Besides the controls: the wildcards, the separator and the drive colon, and the blank, which
// separates the words of a command tail.
constexpr std::string_view kReservedInName = "?*\\: ";
constexpr char kBlank = ' ';

bool IsControl(uint8_t b) {
  return b < 0x20 || b == 0x7F;
}

// A byte that a stand-in may hold: one that a DOS name never holds as it is. Not 00h, which
// ends a name, nor "/", which separates.
bool StandInByte(uint8_t b) {
  return b >= 0x80 || (b != 0 && IsControl(b)) || b == kStandInOpen ||
         kReservedInName.find(static_cast<char>(b)) != std::string_view::npos;
}

// The length of the stand-in at `pos` ("{", pairs of hex digits, "}"), 0 when none starts there.
size_t StandInLength(std::string_view text, size_t pos) {
  if (text[pos] != kStandInOpen) return 0;
  size_t at = pos + 1;
  while (at + 1 < text.size() && HexValue(text[at]) >= 0 && HexValue(text[at + 1]) >= 0) {
    if (!StandInByte(static_cast<uint8_t>(HexValue(text[at]) * 16 + HexValue(text[at + 1])))) {
      return 0;
    }
    at += 2;
  }
  if (at == pos + 1 || at >= text.size() || text[at] != kStandInClose) return 0;
  return at + 1 - pos;
}

// Whether the part of a host name at `pos`, whose code page 437 form is `form` (none for a
// character the code page lacks or a byte that is no UTF-8), goes into a stand-in.
bool NameStandIn(std::string_view name, size_t pos, std::optional<uint8_t> form) {
  if (!form || IsControl(*form)) return true;
  if (kReservedInName.find(static_cast<char>(*form)) != std::string_view::npos) return true;
  return *form == kStandInOpen && StandInLength(name, pos) > 0;
}

bool TextStandIn(char32_t cp, std::optional<uint8_t> form) {
  if (cp < 0x80) return cp == kBlank || IsControl(static_cast<uint8_t>(cp));
  return !form || IsControl(*form);
}

// A name that DosName gives back unchanged: printable ASCII without reserved bytes and braces.
bool PlainName(std::string_view name) {
  for (char c : name) {
    auto b = static_cast<uint8_t>(c);
    if (b >= 0x80 || IsControl(b) || c == kStandInOpen ||
        kReservedInName.find(c) != std::string_view::npos) {
      return false;
    }
  }
  return true;
}

bool Ascii(std::string_view text) {
  for (char c : text) {
    if (static_cast<uint8_t>(c) >= 0x80) return false;
  }
  return true;
}

// A text that DosText gives back unchanged: printable ASCII without a blank.
bool PlainText(std::string_view text) {
  for (char c : text) {
    auto b = static_cast<uint8_t>(c);
    if (b >= 0x80 || IsControl(b) || c == kBlank) return false;
  }
  return true;
}

enum class Spelling : bool { kName, kText };

std::string ToDos(std::string_view host, Spelling spelling) {
  std::string out;
  out.reserve(host.size());
  bool open = false;
  for (size_t pos = 0; pos < host.size();) {
    char32_t cp = 0xFFFD;
    size_t length = DecodeUtf8(host, pos, cp);
    std::optional<uint8_t> form;
    if (length == 0) {
      length = 1;
    } else {
      form = UnicodeToCp437(cp);
    }
    bool stand_in =
        spelling == Spelling::kName ? NameStandIn(host, pos, form) : TextStandIn(cp, form);
    if (stand_in) {
      if (!open) out += kStandInOpen;
      open = true;
      for (size_t i = pos; i < pos + length; ++i) {
        auto b = static_cast<uint8_t>(host[i]);
        out += HexDigit(static_cast<uint8_t>(b >> 4), HexCase::kCapitals);
        out += HexDigit(b, HexCase::kCapitals);
      }
    } else {
      if (open) out += kStandInClose;
      open = false;
      out += static_cast<char>(*form);
    }
    pos += length;
  }
  if (open) out += kStandInClose;
  return out;
}

}  // namespace

std::string DosName(std::string_view host_name) {
  if (PlainName(host_name)) return std::string(host_name);
  return ToDos(host_name, Spelling::kName);
}

std::string DosText(std::string_view host_text) {
  if (PlainText(host_text)) return std::string(host_text);
  return ToDos(host_text, Spelling::kText);
}

std::string HostName(std::string_view dos_name) {
  if (Ascii(dos_name) && dos_name.find(kStandInOpen) == std::string_view::npos) {
    return std::string(dos_name);
  }
  std::string out;
  out.reserve(dos_name.size());
  for (size_t pos = 0; pos < dos_name.size();) {
    if (size_t length = StandInLength(dos_name, pos)) {
      for (size_t at = pos + 1; at + 1 < pos + length; at += 2) {
        out += static_cast<char>(HexValue(dos_name[at]) * 16 + HexValue(dos_name[at + 1]));
      }
      pos += length;
      continue;
    }
    auto b = static_cast<uint8_t>(dos_name[pos++]);
    if (b < 0x80) {
      out += static_cast<char>(b);
    } else {
      AppendUtf8(out, Cp437Glyph(b));
    }
  }
  return out;
}

}  // namespace dosname
