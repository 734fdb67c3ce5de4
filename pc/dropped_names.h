// SPDX-License-Identifier: MIT
// The note for names that the shell handed over and a DOS rule leaves unused (a program that
// takes one file name, given several because the shell expanded a wildcard): one line on
// standard error, outside the program's own output and screen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pc {

// What the note advises: a program that takes a wildcard itself is to be handed it quoted; one
// that works on one file is to be run once for each.
enum class DroppedAdvice : bool { kQuoteWildcard, kOneFileARun };

// "prog: only USED is used; not used: A B ...; " and the advice: "quote a wildcard, as in
// '*.EXE', to hand it to prog whole", or "prog works on one file a run: for f in *.EXE; do prog
// "$f"; done". Names in code page 437; each byte shows as its glyph, never as a control.
std::string DroppedNamesNote(std::string_view program, std::string_view used,
                             const std::vector<std::string>& dropped, DroppedAdvice advice);

// Writes that note for the running program through its host; nothing when none was dropped.
void NoteDroppedNames(std::string_view used, const std::vector<std::string>& dropped,
                      DroppedAdvice advice = DroppedAdvice::kQuoteWildcard);

}  // namespace pc
