// SPDX-License-Identifier: MIT
// The rows LZEXE writes. Each is one screen row of at most kRowColumns columns, in UTF-8; the
// phrases and the positions of the numbers in them are what callers that read the screen back
// rely on (tokens counted at blanks from the first non-blank character). An error that does not
// fit one row goes on over the next rows (Error), so that its cause is never cut off; none of
// its rows holds a phrase.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/lzformat/lz_format.h"
#include "tools/lzformat/verify.h"

namespace lzformat::lzexe_text {

inline constexpr size_t kRowColumns = 80;

// Columns that `row` takes on the screen: one per character, however many UTF-8 bytes it has.
size_t Columns(std::string_view row);

std::string Banner(std::string_view name);
std::string NotFound(std::string_view name);       // "Fichier non trouv..."
std::string NotExe();                              // "n'est pas un fichier .EXE."
std::string AlreadyCompressed(LzVersion version);  // "a déjà été compacté"
// "Sa taille est de": counted size token 5, expected size token 12.
std::string SizeDisagrees(uint64_t counted, uint64_t expected);
std::string TrailerKept();
std::string FileTruncated(uint64_t counted, uint64_t expected);
std::string Exepack();   // "avec EXEPACK (c) Microsoft"
std::string Question();  // asked without a line end; the answer follows on the same row
std::string Stopped();
std::string Passage(uint64_t before, uint64_t after);  // before token 3, after token 5
std::string Gain(uint64_t before, uint64_t after);     // reduction token 2, "(p%)" token 4
std::string NotWorthIt();                              // "assez efficace"
std::string Done(std::string_view name);
// "Erreur : " and `detail`, over as many rows as it takes (separated by '\n'): each row is cut
// at a blank where it can be, and the rows after the first are indented under the detail.
std::string Error(std::string_view detail);
std::string ProblemText(Problem problem);  // detail for Error()
// The refusals and failures around the file itself: Error() rows that name it.
std::string SymbolicLink(std::string_view name);
std::string TooLarge(std::string_view name, uint64_t size);  // larger than any DOS program
std::string OtherLinks(std::string_view name, uint64_t links);
std::string ReadFailed(std::string_view cause);
std::string WriteFailed(std::string_view cause);
std::string OutOfMemory(std::string_view name);
// The written file does not decode to the original: an Error() row naming what differs.
std::string Unproven(Difference difference);

}  // namespace lzformat::lzexe_text
