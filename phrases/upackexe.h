// SPDX-License-Identifier: MIT
// What UPACKEXE prints that PACKDESK reads back from the screen (see phrases/lzexe.h for how).
#pragma once

#include <cstddef>
#include <string_view>

namespace phrases::upackexe {

// "Ce fichier EXE fait COUNTED octets alors qu'il devrait faire EXPECTED octets": the report of
// internal overlays, which the unpacker does not copy.
inline constexpr std::string_view kOverlayLine = "octets alors qu'il devrait faire";
inline constexpr size_t kCountedSizeToken = 5;
inline constexpr size_t kExpectedSizeToken = 11;

}  // namespace phrases::upackexe
