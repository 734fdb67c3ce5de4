// SPDX-License-Identifier: MIT
// What LZEXE prints that PACKDESK reads back from the screen: each phrase is searched for within
// one screen row, and numbers are taken from a row as blank-separated tokens by position (counted
// from 1). LZEXE's texts are made of these; PACKDESK's scan looks for them. UTF-8, as LZEXE
// prints them; PACKDESK reads them in code page 437.
#pragma once

#include <cstddef>
#include <string_view>

namespace phrases::lzexe {

inline constexpr std::string_view kAlreadyCompressed = "a déjà été compacté";
// Only these bytes are compared: whatever follows them (the "é", the name) may be cut off.
inline constexpr std::string_view kNotFound = "Fichier non trouv";
inline constexpr std::string_view kNotExe = "n'est pas un fichier .EXE.";
inline constexpr std::string_view kTooLarge = "plus grand qu'aucun programme DOS";
inline constexpr std::string_view kHardLinks = "liens physiques";
inline constexpr std::string_view kOutOfMemory = "mémoire insuffisante";
inline constexpr std::string_view kNotWorthIt = "assez efficace";
inline constexpr std::string_view kExepack = "avec EXEPACK (c) Microsoft";

// "Passage de BEFORE à AFTER octets."
inline constexpr std::string_view kSizeLine = "Passage de";
inline constexpr size_t kBeforeSizeToken = 3;
inline constexpr size_t kAfterSizeToken = 5;

// "Gain: REDUCTION octets (PERCENT%)"
inline constexpr std::string_view kGainLine = "Gain:";
inline constexpr size_t kReductionToken = 2;
inline constexpr size_t kPercentageToken = 4;

// "Sa taille est de COUNTED octets, mais l'en-tête n'en déclare que EXPECTED"
inline constexpr std::string_view kOverlayLine = "Sa taille est de";
inline constexpr size_t kCountedSizeToken = 5;
inline constexpr size_t kExpectedSizeToken = 12;

}  // namespace phrases::lzexe
