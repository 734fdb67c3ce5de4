// SPDX-License-Identifier: MIT
// UNLZEXE --output-dir=DIR and --in-place: each file given by host path decompressed on its own,
// once it has passed the checks of --test, into DIR or in its own place; one line or record per
// file.
#include <new>
#include <vector>

#include "tools/common/file_batch.h"
#include "tools/lzformat/commands.h"
#include "tools/lzformat/lz_format.h"
#include "tools/lzformat/program_check.h"

namespace lzformat {
namespace {

// The statuses of the records besides those of the check (StatusName).
constexpr std::string_view kDecompressed = "decompressed";
constexpr std::string_view kRefused = "refused";
constexpr std::string_view kFailed = "failed";

tools::FileOutcome Ended(tools::FileOutcome outcome, ExitStatus counts, std::string_view status,
                         std::string reason) {
  outcome.counts = counts;
  outcome.record.status = status;
  outcome.record.reason = std::move(reason);
  return outcome;
}

// Why the result may not be written, in English, or nothing.
std::string TargetRefusalText(tools::TargetRefusal refusal, const tools::SourceFile& source) {
  switch (refusal) {
    case tools::TargetRefusal::kNone:
      break;
    case tools::TargetRefusal::kNameTaken:
      return "the name is taken in the output directory; nothing replaced";
    case tools::TargetRefusal::kSymbolicLink:
      return "a symbolic link; not replaced";
    case tools::TargetRefusal::kHardLinks:
      return "has " + std::to_string(source.links()) + " hard links; not replaced";
  }
  return {};
}

// The record of a file whose check did not find it sound: a damaged file fails the batch, as it
// fails a decompression.
tools::FileOutcome NotSound(tools::FileOutcome outcome, ProgramCheck& check) {
  const ExitStatus counts =
      check.finding == Finding::kNotLzexe ? ExitStatus::kNothingDone : ExitStatus::kFailed;
  return Ended(std::move(outcome), counts, StatusName(check.finding), std::move(check.reason));
}

tools::FileOutcome Decompress(const tools::BatchTarget& target, const std::string& name) {
  tools::FileOutcome outcome{.record = {.path = name}};
  const tools::FileResult<tools::SourceFile> source = tools::SourceFile::Open(name);
  if (!source.ok()) {
    return Ended(std::move(outcome), ExitStatus::kFailed, StatusName(Finding::kUnreadable),
                 CannotRead(source.error()));
  }
  const tools::TargetRefusal refusal = tools::RefusedTarget(target, name, source.value());
  if (refusal != tools::TargetRefusal::kNone) {
    return Ended(std::move(outcome), ExitStatus::kNothingDone, kRefused,
                 TargetRefusalText(refusal, source.value()));
  }
  ProgramCheck check = CheckProgram(source.value());
  outcome.record.version = check.version;
  if (check.finding != Finding::kSound) return NotSound(std::move(outcome), check);
  const tools::FileResult<tools::FileMetadata> metadata = source.value().Metadata();
  if (!metadata.ok()) {
    return Ended(std::move(outcome), ExitStatus::kFailed, StatusName(Finding::kUnreadable),
                 CannotRead(metadata.error()));
  }
  const std::vector<uint8_t> result = WriteExe(check.program.exe);
  if (const tools::FileStatus placed = tools::PlaceResult(target, name, result, metadata.value());
      !placed.ok()) {
    return Ended(std::move(outcome), ExitStatus::kFailed, kFailed, placed.error().Text());
  }
  tools::FileRecord& record = outcome.record;
  record.status = kDecompressed;
  record.image_size = check.program.exe.image.size();
  record.summary = "decompressed, " + SoundProgramText(check) + ", file " +
                   std::to_string(result.size()) + " bytes";
  record.output = tools::ResultPath(target, name).string();
  return outcome;
}

}  // namespace

ExitStatus RunUnlzexeBatch(const tools::BatchTarget& target, std::span<const std::string> files,
                           tools::RecordFormat format, std::ostream& out) {
  const tools::FileStep step = [&target](const std::string& name) {
    try {
      return Decompress(target, name);
    } catch (const std::bad_alloc&) {
      return tools::FileOutcome{
          .counts = ExitStatus::kFailed,
          .record = {.path = name, .status = kFailed, .reason = "out of memory; nothing written"}};
    }
  };
  return tools::RunFileBatch(files, format, tools::RecordFields::kBatch, step, kUnlzexeProgram,
                             out);
}

}  // namespace lzformat
