// How a host path is written in a record or a message, so that every byte of it can be read back
// and none reaches a terminal as a control sequence.
//
// In both forms valid UTF-8 stays as it is, a backslash of the path is written as two, and each
// byte that is not part of valid UTF-8 as \xhh (two lower-case hexadecimal digits).
//   kLine  (tab-separated records, plain lines, messages): tab, newline and carriage return as
//          \t, \n and \r, every other control character (C0, DEL and the C1 characters
//          U+0080 to U+009F) as the \xhh of each of its bytes.
//   kJson  the text above as a JSON string body: '"' and '\' escaped, control characters as
//          \u00XX; so a backslash of the path reaches a JSON reader as two backslashes.
#pragma once

#include <string>
#include <string_view>

namespace pakscan {

enum class PathForm : uint8_t { kLine, kJson };

void AppendPathText(std::string& out, std::string_view path, PathForm form);

}  // namespace pakscan
