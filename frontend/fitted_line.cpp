// SPDX-License-Identifier: MIT
#include "frontend/fitted_line.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace packdesk {

namespace {

constexpr std::string_view kEllipsis = "...";

// How many columns each name gets of `room`: in order of length, each name takes what it needs
// of an equal share of what is left, so a short name leaves its rest to the longer ones.
std::vector<size_t> NameWidths(const std::vector<size_t>& lengths, size_t room) {
  std::vector<size_t> order(lengths.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return lengths[a] < lengths[b]; });
  std::vector<size_t> widths(lengths.size());
  size_t left = room;
  for (size_t i = 0; i < order.size(); ++i) {
    size_t share = left / (order.size() - i);
    widths[order[i]] = std::min(lengths[order[i]], share);
    left -= widths[order[i]];
  }
  return widths;
}

}  // namespace

std::string ShortenedName(std::string_view name, size_t width) {
  if (name.size() <= width) return std::string(name);
  if (width <= kEllipsis.size()) return std::string(name.substr(0, width));
  const size_t kept = width - kEllipsis.size();
  const size_t head = kept / 2;
  const size_t tail = kept - head;
  return std::string(name.substr(0, head)) + std::string(kEllipsis) +
         std::string(name.substr(name.size() - tail));
}

std::string FittedLine(std::initializer_list<LinePiece> pieces, size_t width) {
  size_t fixed = 0;
  std::vector<size_t> lengths;
  for (const LinePiece& piece : pieces) {
    if (piece.name) {
      lengths.push_back(piece.text.size());
    } else {
      fixed += piece.text.size();
    }
  }
  std::vector<size_t> widths = NameWidths(lengths, fixed < width ? width - fixed : 0);
  std::string line;
  size_t next = 0;
  for (const LinePiece& piece : pieces) {
    line += piece.name ? ShortenedName(piece.text, widths[next++]) : std::string(piece.text);
  }
  return line;
}

}  // namespace packdesk
