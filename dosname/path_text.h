// SPDX-License-Identifier: MIT
// How a host path (or a message holding one) is written for a reader, so that no byte of it
// reaches a terminal as a control sequence. The one escape rule of every program's host-side
// output: the host scan's records, the decompressor's test lines, the notices on standard error.
//
// AppendPathText writes valid UTF-8 as it is and each byte that is not part of valid UTF-8 as
// \xhh (two lower-case hexadecimal digits).
//   kLine    (tab-separated records, plain lines): a backslash as two, so that every byte can be
//            read back; tab, newline and carriage return as \t, \n and \r, every other control
//            character (C0, DEL and the C1 characters U+0080 to U+009F) as the \xhh of each of
//            its bytes.
//   kNotice  a message for a person: as kLine, but a backslash stays one (DOS paths read as
//            they are written).
//
// AppendJsonPath writes a path as a JSON value (RFC 8259) that a JSON reader decodes to the
// path's exact bytes. A path that is valid UTF-8 is a string: quote and backslash escaped with a
// backslash, every control character (C0, DEL and C1) as \u00xx, every other character as it is.
// A JSON string holds text only, so any other path is the object {"bytes":"BASE64"}: its bytes
// in base64 (RFC 4648, with padding).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dosname {

enum class PathForm : uint8_t { kLine, kNotice };

void AppendPathText(std::string& out, std::string_view path, PathForm form);

void AppendJsonPath(std::string& out, std::string_view path);

}  // namespace dosname
