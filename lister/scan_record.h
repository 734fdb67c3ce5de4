// SPDX-License-Identifier: MIT
// The records of the host scan, one line (LF, or NUL with RecordStyle::end) per file, with the
// fields path, kind, version, size, flags, overlay, reason in this order:
//   kLine  "PATH: KIND[ VERSION][, FLAG]...[, overlay N]", for people (a field left out when it
//          is empty or 0);
//   kTsv   a heading row of the field names, then per file the fields separated by tabs, the
//          flags separated by commas;
//   kJson  JSON Lines: {"path":PATH,"kind":"KIND","version":"VERSION","size":SIZE,
//          "flags":["FLAG",...],"overlay":N,"reason":"REASON"}, PATH the JSON value of
//          dosname::AppendJsonPath (a string, or {"bytes":"BASE64"}).
// PATH is written as dosname/path_text.h says (kLine for kLine and kTsv); the version is empty
// where the file does not tell it; the flags are named as formats::FlagName names them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/identity.h"
#include "hostopts/record_format.h"
#include "lister/file_hashes.h"

namespace pakscan {

using hostopts::RecordFormat;

// The kind of the record of a file or directory that could not be read.
inline constexpr std::string_view kErrorKind = "error";

struct RecordStyle {
  RecordFormat format = RecordFormat::kLine;
  char end = '\n';       // what ends each record and the heading
  bool hashes = false;   // the fields sha1, image_sha1, crc32 behind the others (--hash)
  bool members = false;  // the field member behind reason (--archives)
};

// Between the members of nested archives in text and TSV, and between the path and the member
// in text: no path written out holds it, as a backslash there is always doubled or starts \x,
// \t, \n or \r.
inline constexpr std::string_view kMemberSeparator = "\\>";

// What the format writes before the first record (nothing for kLine and kJson).
std::string RecordHeading(const RecordStyle& style);

// `hashes` is read only with style.hashes.
// `members`: the member of an archive at `path` that the record is of (lister/archive_scan.h),
// empty for a file.
void AppendRecord(std::string& out, const RecordStyle& style, std::string_view path,
                  const formats::Identity& identity, uint64_t size, const FileHashes& hashes = {},
                  const std::vector<std::string>& members = {});

// The record of a file or directory that could not be read (kTsv and kJson only).
void AppendErrorRecord(std::string& out, const RecordStyle& style, std::string_view path,
                       std::string_view reason, const std::vector<std::string>& members = {});

// The path and the members as text and notices write them: PATH\>MEMBER\>...
void AppendMemberPath(std::string& out, std::string_view path,
                      const std::vector<std::string>& members);

}  // namespace pakscan
