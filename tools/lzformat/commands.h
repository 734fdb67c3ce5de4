// SPDX-License-Identifier: MIT
// The two command-line programs, as functions over streams so that they can be driven in tests.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/common/batch_target.h"
#include "tools/common/exit_status.h"
#include "tools/common/file_record.h"

namespace lzformat {

using tools::ExitStatus;

// The name UNLZEXE's notices on standard error begin with.
inline constexpr std::string_view kUnlzexeProgram = "unlzexe";

// LZEXE NAME: compresses NAME.EXE (NAME as DOS gives it; an extension given is kept) in place.
// Questions are answered by lines from `answers`; `echo_answers` writes the answer taken
// behind the question (for input that is not typed on a terminal).
// `alter_written`, when given, changes the compressed file before it is written, as a fault of
// the compressor or of the disk would; the file must then fail the check of what was written.
using AlterWritten = std::function<void(std::vector<uint8_t>& file)>;
ExitStatus RunLzexe(std::string_view name, std::istream& answers, bool echo_answers,
                    std::ostream& out, const AlterWritten& alter_written = {});

// LZEXE refuses a file larger than any DOS program, or one with other hard links, unread; it
// reports a lack of memory as a failure (kFailed). The compressed program takes over the
// original's metadata (tools/common/file_metadata.h).

// UNLZEXE NAME.EXE TARGET.EXE: writes the decompressed program to TARGET, with the metadata of
// NAME.EXE, once NAME.EXE has passed the checks of --test; TARGET may be missing or an empty file.
ExitStatus RunUnlzexe(std::string_view source, std::string_view target, std::ostream& out);

// UNLZEXE --test FILE...: checks each file (a host path) without writing anything, one line or
// record per file (tools/common/file_record.h; statuses ok, damaged, not-lzexe, unreadable).
// kDone when all are sound, kNothingDone when one is not (or is larger than any DOS program),
// kFailed when one cannot be read or checked (no memory), or when `out` did not take every line.
ExitStatus RunUnlzexeTest(std::span<const std::string> files, std::ostream& out,
                          tools::RecordFormat format = tools::RecordFormat::kLine);

// UNLZEXE --output-dir=DIR FILE... and --in-place FILE...: decompresses each file (a host path)
// that passes the checks of --test to where `target` says, with the file's metadata; one line or
// record per file (statuses decompressed, not-lzexe, refused, damaged, unreadable, failed).
// kDone when every file was decompressed, kNothingDone when one was refused (not LZEXE, larger
// than any DOS program, a name taken in DIR, a symbolic link or a file with other hard links in
// place), kFailed when one could not be read, was damaged, could not be written, or when `out`
// did not take every line. A file refused or failed is left as it was.
ExitStatus RunUnlzexeBatch(const tools::BatchTarget& target, std::span<const std::string> files,
                           tools::RecordFormat format, std::ostream& out);

}  // namespace lzformat
