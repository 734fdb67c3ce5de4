// Code page 437, the character set of the text screen, and its conversion to and from UTF-8 at
// every host boundary.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

// The glyph a byte shows on the text screen (01h-1Fh are symbols there, 00h a blank).
char32_t Cp437Glyph(uint8_t byte);
void AppendGlyphUtf8(std::string& out, uint8_t byte);
// Appends a Unicode character as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);

// Text output: control bytes (below 20h, and 7Fh) pass as controls, the rest become their glyphs.
std::string Cp437ToUtf8(std::string_view text);
void AppendCp437AsUtf8(std::string& out, std::string_view text);
// Screen contents: every byte becomes its glyph.
std::string Cp437GlyphsToUtf8(std::string_view text);

// UTF-8 to code page 437: a character without a code page 437 form, and every byte of an invalid
// sequence, become "?".
std::string Utf8ToCp437(std::string_view text);
std::optional<uint8_t> UnicodeToCp437(char32_t cp);

// Decodes one UTF-8 character at pos; returns its length, or 0 for an invalid sequence.
size_t DecodeUtf8(std::string_view text, size_t pos, char32_t& cp);

}  // namespace pc
