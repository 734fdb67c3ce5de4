// SPDX-License-Identifier: MIT
// The records of the host scan, one line (LF) per file, with the fields path, kind, version,
// size, flags, overlay in this order:
//   kLine  "PATH: KIND[ VERSION][, FLAG]...[, overlay N]", for people (a field left out when it
//          is empty or 0);
//   kTsv   a heading row of the field names, then per file the fields separated by tabs, the
//          flags separated by commas;
//   kJson  JSON Lines: {"path":PATH,"kind":"KIND","version":"VERSION","size":SIZE,
//          "flags":["FLAG",...],"overlay":N}, PATH the JSON value of dosname::AppendJsonPath (a
//          string, or {"bytes":"BASE64"}).
// PATH is written as dosname/path_text.h says (kLine for kLine and kTsv); the version is empty
// where the file does not tell it; the flags are named as formats::FlagName names them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/identity.h"

namespace pakscan {

enum class RecordFormat : uint8_t { kLine, kTsv, kJson };

// What the format writes before the first record (nothing for kLine and kJson).
std::string_view RecordHeading(RecordFormat format);

void AppendRecord(std::string& out, RecordFormat format, std::string_view path,
                  const formats::Identity& identity, uint64_t size);

}  // namespace pakscan
