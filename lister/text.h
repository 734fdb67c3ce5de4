// SPDX-License-Identifier: MIT
// The lister's texts: code page 437 byte strings of at most 255 characters.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace pakscan {

inline constexpr size_t kMaxText = 255;  // longest text; a longer concatenation is cut

// The pieces one after the other, cut to the longest text.
std::string Concat(std::initializer_list<std::string_view> pieces);

}  // namespace pakscan
