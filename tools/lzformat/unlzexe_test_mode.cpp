// UNLZEXE --test: one line or record per file, nothing written.
#include <new>

#include "tools/common/file_batch.h"
#include "tools/lzformat/commands.h"
#include "tools/lzformat/program_check.h"

namespace lzformat {
namespace {

constexpr std::string_view kProgram = "unlzexe";

// The statuses of the records.
constexpr std::string_view kOk = "ok";
constexpr std::string_view kDamaged = "damaged";
constexpr std::string_view kNotLzexe = "not-lzexe";
constexpr std::string_view kUnreadable = "unreadable";

// The record of one file, and how it counts: kDone sound, kNothingDone not sound, kFailed not
// read or not checked.
tools::FileOutcome CheckFile(const std::string& name) {
  tools::FileOutcome outcome{.counts = ExitStatus::kFailed, .record = {.path = name}};
  tools::FileRecord& record = outcome.record;
  const tools::FileResult<tools::SourceFile> source = tools::SourceFile::Open(name);
  if (!source.ok()) {
    record.status = kUnreadable;
    record.reason = CannotRead(source.error());
    return outcome;
  }
  ProgramCheck check = CheckProgram(source.value());
  record.reason = std::move(check.reason);
  record.version = std::move(check.version);
  switch (check.finding) {
    case Finding::kSound:
      outcome.counts = ExitStatus::kDone;
      record.status = kOk;
      record.image_size = check.program.exe.image.size();
      record.summary = "ok, LZEXE " + record.version + ", image " +
                       std::to_string(*record.image_size) + " bytes";
      break;
    case Finding::kDamaged:
    case Finding::kNotLzexe:
      outcome.counts = ExitStatus::kNothingDone;
      record.status = check.finding == Finding::kDamaged ? kDamaged : kNotLzexe;
      break;
    case Finding::kUnreadable:
      record.status = kUnreadable;
      break;
  }
  return outcome;
}

tools::FileOutcome CheckFileWithinMemory(const std::string& name) {
  try {
    return CheckFile(name);
  } catch (const std::bad_alloc&) {
    return {
        .counts = ExitStatus::kFailed,
        .record = {.path = name, .status = kUnreadable, .reason = "cannot check: out of memory"}};
  }
}

}  // namespace

ExitStatus RunUnlzexeTest(std::span<const std::string> files, std::ostream& out,
                          tools::RecordFormat format) {
  return tools::RunFileBatch(files, format, tools::RecordFields::kCheck, &CheckFileWithinMemory,
                             kProgram, out);
}

}  // namespace lzformat
