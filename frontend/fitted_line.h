// SPDX-License-Identifier: MIT
// Lines that hold names of any length and still fit the row or box they are written in: a name
// too long for its room is shortened in its middle with "...", so that every dialog and summary
// keeps its frame and the end of the name, the file's own name, stays readable.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace packdesk {

// Columns a line may take: a whole screen row, and a text row of the message box from
// kBoxTextColumn to the box's inner edge.
inline constexpr size_t kRowWidth = 80;
inline constexpr size_t kBoxLineWidth = 48;

// One piece of a line: a fixed text, or a name that may be shortened.
struct LinePiece {
  std::string_view text;
  bool name = false;
};

inline LinePiece Name(std::string_view name) {
  return {name, true};
}

// The name in at most `width` columns: as it is when it fits, else its start, "..." and its end.
std::string ShortenedName(std::string_view name, size_t width);

// The pieces joined in at most `width` columns: when they are wider, the names share the room
// that the fixed texts leave, each shortened to its share.
std::string FittedLine(std::initializer_list<LinePiece> pieces, size_t width);

}  // namespace packdesk
