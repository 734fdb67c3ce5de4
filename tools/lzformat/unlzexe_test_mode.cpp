// SPDX-License-Identifier: MIT
// UNLZEXE --test: one line or record per file, nothing written.
#include <new>

#include "tools/common/file_batch.h"
#include "tools/lzformat/commands.h"
#include "tools/lzformat/program_check.h"

namespace lzformat {
namespace {

// The record of one file, and how it counts: kDone sound, kNothingDone not sound, kFailed not
// read or not checked.
tools::FileOutcome CheckFile(const std::string& name) {
  // The count starts as kFailed, so the early return below and the kUnreadable case need not set
  // it; only a program that was read and judged gets another value.
  tools::FileOutcome outcome{.counts = ExitStatus::kFailed, .record = {.path = name}};
  tools::FileRecord& record = outcome.record;
  const tools::FileResult<tools::SourceFile> source = tools::SourceFile::Open(name);
  if (!source.ok()) {
    record.status = StatusName(Finding::kUnreadable);
    record.reason = CannotRead(source.error());
    return outcome;
  }
  ProgramCheck check = CheckProgram(source.value());
  record.status = StatusName(check.finding);
  switch (check.finding) {
    case Finding::kSound:
      outcome.counts = ExitStatus::kDone;
      record.image_size = check.program.exe.image.size();
      record.summary = "ok, " + SoundProgramText(check);
      break;
    // Both findings count as kNothingDone here, unlike in the decompressing batch, where a damaged
    // program counts as kFailed.
    case Finding::kDamaged:
    case Finding::kNotLzexe:
      outcome.counts = ExitStatus::kNothingDone;
      break;
    case Finding::kUnreadable:
      break;
  }
  // The moves out of check come after the switch because SoundProgramText still takes the whole
  // check there.
  record.reason = std::move(check.reason);
  record.version = std::move(check.version);
  return outcome;
}

// Turns running out of memory on one file into a record of that file, so the exception does not
// leave the step and end the batch. The record is built from name again, since the one in
// CheckFile is gone once the stack unwinds.
tools::FileOutcome CheckFileWithinMemory(const std::string& name) {
  try {
    return CheckFile(name);
  } catch (const std::bad_alloc&) {
    return {.counts = ExitStatus::kFailed,
            .record = {.path = name,
                       .status = StatusName(Finding::kUnreadable),
                       .reason = "cannot check: out of memory"}};
  }
}

}  // namespace

ExitStatus RunUnlzexeTest(std::span<const std::string> files, std::ostream& out,
                          tools::RecordFormat format) {
  return tools::RunFileBatch(files, format, tools::RecordFields::kCheck, &CheckFileWithinMemory,
                             kUnlzexeProgram, out);
}

}  // namespace lzformat
