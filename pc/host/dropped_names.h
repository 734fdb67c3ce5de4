// The note for names that the shell handed over and a DOS rule leaves unused (a program that
// takes one file name, given several because the shell expanded a wildcard): one line on
// standard error, outside the program's own output and screen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pc {

// "prog: only USED is used; not used: A B ...; quote a wildcard, as in '*.EXE', to hand it to
// prog whole". Names in code page 437; each byte shows as its glyph, never as a control.
std::string DroppedNamesNote(std::string_view program, std::string_view used,
                             const std::vector<std::string>& dropped);

// Writes that note for the running program through its host; nothing when none was dropped.
void NoteDroppedNames(std::string_view used, const std::vector<std::string>& dropped);

}  // namespace pc
