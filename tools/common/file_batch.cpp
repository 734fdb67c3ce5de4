// SPDX-License-Identifier: MIT
#include "tools/common/file_batch.h"

#include <iostream>

namespace tools {

// Runs one step per file and keeps the highest exit code seen. Worse relies on the ExitStatus
// numbers rising with severity: 2 followed by 1 stays 2.
ExitStatus Worse(ExitStatus a, ExitStatus b) {
  return ExitCode(a) > ExitCode(b) ? a : b;
}

ExitStatus RunFileBatch(std::span<const std::string> files, RecordFormat format,
                        RecordFields fields, const FileStep& step, std::string_view program,
                        std::ostream& out) {
  ExitStatus status = ExitStatus::kDone;
  std::string text;
  for (const std::string& file : files) {
    const FileOutcome outcome = step(file);
    status = Worse(status, outcome.counts);
    text.clear();
    AppendFileRecord(text, format, fields, outcome.record);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
  }
  // A stream's failure state stays set, so one test here covers the writes and flushes of the
  // whole loop.
  if (!out) {
    std::cerr << program << ": standard output did not take every line\n";
    return ExitStatus::kFailed;
  }
  return status;
}

}  // namespace tools
