// SPDX-License-Identifier: MIT
// Text in code page 437, the character set of the text screen, and its conversion to and from
// UTF-8 at every host boundary. The character set itself is dosname's, shared with the tools.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dosname/code_page.h"

namespace pc {

using dosname::AppendUtf8;
using dosname::Cp437Glyph;
using dosname::DecodeUtf8;
using dosname::UnicodeToCp437;

void AppendGlyphUtf8(std::string& out, uint8_t byte);

// Text output: control bytes (below 20h, and 7Fh) pass as controls, the rest become their glyphs.
std::string Cp437ToUtf8(std::string_view text);
void AppendCp437AsUtf8(std::string& out, std::string_view text);
// Screen contents: every byte becomes its glyph.
std::string Cp437GlyphsToUtf8(std::string_view text);

// UTF-8 to code page 437: a character without a code page 437 form, and every byte of an invalid
// sequence, become "?".
std::string Utf8ToCp437(std::string_view text);

}  // namespace pc
