// Host names made safe to show on a terminal.
#pragma once

#include <string>
#include <string_view>

namespace lzformat {

// `name` with every byte that a terminal could take as a control written as \xNN: bytes below
// 20h, 7Fh, the C1 controls (U+0080 to U+009F) and bytes that are not part of valid UTF-8.
// A backslash is written as \\ so that the escapes stay unambiguous.
std::string PrintableName(std::string_view name);

}  // namespace lzformat
