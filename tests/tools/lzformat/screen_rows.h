// SPDX-License-Identifier: MIT
// Reading LZEXE's report the way the front end reads it back from the screen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lzformat::test {

// Blank-separated words of a row, counted from the first non-blank character; a run of blanks
// is one separator.
std::vector<std::string> Tokens(std::string_view row);

// The rows of a report (split at line ends, carriage returns dropped).
std::vector<std::string> Rows(std::string_view text);

// The phrases the front end searches for, in its order of precedence.
inline const std::vector<std::string> kPhrases = {
    "a déjà été compacté", "Fichier non trouv", "n'est pas un fichier .EXE.", "Passage de", "Gain:",
    "assez efficace",      "Sa taille est de",  "avec EXEPACK (c) Microsoft"};

// The phrases that `row` holds.
std::vector<std::string> PhrasesIn(std::string_view row);

}  // namespace lzformat::test
