// SPDX-License-Identifier: MIT
// A tool's host-path mode over a list of files: one step per file, in the order given, each
// file's record (file_record.h) written whole and flushed as soon as its step is over, so that
// what was done is on record before the next file is touched. The batch ends with the worst
// outcome of its files.
#pragma once

#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "tools/common/exit_status.h"
#include "tools/common/file_record.h"

namespace tools {

// What one step made of its file: how it counts towards the batch's status, and its record.
struct FileOutcome {
  ExitStatus counts = ExitStatus::kDone;
  FileRecord record;
};

using FileStep = std::function<FileOutcome(const std::string& file)>;

// The worse of two outcomes: kFailed over kNothingDone over kDone.
ExitStatus Worse(ExitStatus a, ExitStatus b);

// Runs `step` on each of `files` and writes the records to `out` in `format`. Gives the worst
// outcome, or kFailed, with a notice on standard error naming `program`, when `out` did not take
// every record.
ExitStatus RunFileBatch(std::span<const std::string> files, RecordFormat format,
                        RecordFields fields, const FileStep& step, std::string_view program,
                        std::ostream& out);

}  // namespace tools
