// SPDX-License-Identifier: MIT
// The names of host entries as DOS reports them, and back. Host names are UTF-8 as a rule, DOS
// names code page 437. A host character whose code page 437 form DOS allows in a name is that
// form. Any other part of a host name is a stand-in: its bytes in hexadecimal between braces.
// Those parts are characters that code page 437 lacks (日, a combining accent), characters
// whose form is a control (below 20h, 7Fh: ☺, ←, ⌂) or one of "?", "*", "\", ":" and the blank
// (which would split a command tail), and bytes that are no UTF-8. So "日本.exe" is
// "{E697A5E69CAC}.exe", "my game.exe" is "my{20}game.exe" and "Y←[2J.EXE" is
// "Y{E28690}[2J.EXE"; neighbouring parts share one pair of braces, and a "{" that would read as
// the start of a stand-in is one itself ("{7B}"). Distinct host names have distinct DOS names,
// and a DOS name leads back to its very host entry. A DOS name never holds a byte below 20h,
// 7Fh, "?" or "*" from a host name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dosname {

inline constexpr size_t kLongestHostName = 255;  // the host's limit for one entry's name
// The longest DOS name of a host entry: a stand-in takes at most four bytes per host byte.
inline constexpr size_t kLongestDosName = 4 * kLongestHostName;

// The DOS name of a host entry.
std::string DosName(std::string_view host_name);
// The host name a DOS name (or one component of it) spells: stand-ins become their bytes, the
// other bytes their UTF-8 characters. The inverse of DosName.
std::string HostName(std::string_view dos_name);
// A text from the host, such as a command-line argument, in code page 437 as a DOS name spells
// the same characters: printable ASCII stays as it is (wildcards, separators and drive letters
// keep their meaning) but for the blank, and a blank, a control, a character without a printable
// code page 437 form and a byte that is no UTF-8 become stand-ins, so that the text is one word of
// a command tail.
std::string DosText(std::string_view host_text);

}  // namespace dosname
