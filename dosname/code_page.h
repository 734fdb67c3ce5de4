// SPDX-License-Identifier: MIT
// Code page 437, the character set of DOS names and of the text screen, against Unicode and
// UTF-8, the host's character set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dosname {

// The glyph a byte shows on the text screen (01h-1Fh are symbols there, 00h a blank).
char32_t Cp437Glyph(uint8_t byte);
// The byte whose glyph a Unicode character is, if any (below 80h the character itself).
std::optional<uint8_t> UnicodeToCp437(char32_t cp);

// Appends a Unicode character as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);
// Decodes one UTF-8 character at pos; returns its length, or 0 for an invalid sequence.
size_t DecodeUtf8(std::string_view text, size_t pos, char32_t& cp);

}  // namespace dosname
