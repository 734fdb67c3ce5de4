// How a host path (or a message holding one) is written for a reader, so that no byte of it
// reaches a terminal as a control sequence. The one escape rule of every program's host-side
// output: the host scan's records, the decompressor's test lines, the notices on standard error.
//
// In every form valid UTF-8 stays as it is and each byte that is not part of valid UTF-8 is
// written as \xhh (two lower-case hexadecimal digits).
//   kLine    (tab-separated records, plain lines): a backslash as two, so that every byte can be
//            read back; tab, newline and carriage return as \t, \n and \r, every other control
//            character (C0, DEL and the C1 characters U+0080 to U+009F) as the \xhh of each of
//            its bytes.
//   kJson    the kLine text as a JSON string body: '"' and '\' escaped, control characters as
//            \u00XX; so a backslash of the path reaches a JSON reader as two backslashes.
//   kNotice  a message for a person: as kLine, but a backslash stays one (DOS paths read as
//            they are written).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dosname {

enum class PathForm : uint8_t { kLine, kJson, kNotice };

void AppendPathText(std::string& out, std::string_view path, PathForm form);

}  // namespace dosname
