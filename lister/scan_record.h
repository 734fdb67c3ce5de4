// The records of the host scan, one line (LF) per file:
//   kLine  "PATH: KIND VERSION" (or "PATH: KIND" without a version), for people;
//   kTsv   a heading row "path<TAB>kind<TAB>version<TAB>size", then PATH, KIND, VERSION, SIZE;
//   kJson  JSON Lines: {"path":PATH,"kind":"KIND","version":"VERSION","size":SIZE}, PATH the
//          JSON value of dosname::AppendJsonPath (a string, or {"bytes":"BASE64"}).
// PATH is written as dosname/path_text.h says (kLine for kLine and kTsv); the version is empty
// for kinds without one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lister/file_kind.h"

namespace pakscan {

enum class RecordFormat : uint8_t { kLine, kTsv, kJson };

// What the format writes before the first record (nothing for kLine and kJson).
std::string_view RecordHeading(RecordFormat format);

void AppendRecord(std::string& out, RecordFormat format, std::string_view path,
                  const FileVerdict& verdict, uint64_t size);

}  // namespace pakscan
