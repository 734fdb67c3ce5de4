// SPDX-License-Identifier: MIT
// UPACKEXE's batch mode: each file read, unpacked in memory and placed on its own.
#include "tools/upackexe/upackexe_batch.h"

#include <cstring>
#include <new>

#include "tools/common/exe_header.h"
#include "tools/common/file_batch.h"
#include "tools/common/host_file.h"
#include "tools/upackexe/failure_kind.h"
#include "tools/upackexe/upackexe_text.h"

namespace upackexe {
namespace {

using tools::ExitStatus;

// Unpacks a list of host files one by one, each ending in a FileOutcome that holds either a reason
// or a summary with the path of the result. RunBatch wraps UnpackFile in a step and hands it to
// RunFileBatch, whose status it returns. UnpackFile gets the contents and metadata from
// ReadPacked, unpacks in memory and calls PlaceResult only after the last refusal. Refusals count
// as kNothingDone; damage, failed reads, failed writes and lack of memory count as kFailed.
constexpr std::string_view kProgram = "upackexe";

tools::FileOutcome Ended(std::string_view name, ExitStatus counts, std::string reason) {
  return {.counts = counts, .record = {.path = name, .reason = std::move(reason)}};
}

// "illisible : " and the system's text, or that the name is no regular file.
std::string Unreadable(const tools::FileError& error) {
  // Error number 0 means that the system reported nothing, so strerror is kept for the other
  // values; its text for 0 would read like a success.
  return std::string("illisible : ") +
         (error.error != 0 ? std::strerror(error.error) : "ce n'est pas un fichier ordinaire");
}

// Why the result may not be written, in French, or nothing.
std::string TargetRefusalText(tools::TargetRefusal refusal, const tools::SourceFile& source) {
  switch (refusal) {
    case tools::TargetRefusal::kNone:
      break;
    case tools::TargetRefusal::kNameTaken:
      return "ce nom est déjà pris dans le dossier de destination, rien n'est remplacé";
    case tools::TargetRefusal::kSymbolicLink:
      return "lien symbolique, il ne sera pas remplacé";
    case tools::TargetRefusal::kHardLinks:
      return std::to_string(source.links()) + " liens physiques, il ne sera pas remplacé";
  }
  return {};
}

// The packed program, read after the checks that need only its name and size.
std::optional<tools::FileOutcome> ReadPacked(const tools::BatchTarget& target,
                                             const std::string& name, tools::Bytes& packed,
                                             tools::FileMetadata& metadata) {
  // The contents are read last: a refused target or an oversized file ends here without being
  // loaded into memory.
  const tools::FileResult<tools::SourceFile> source = tools::SourceFile::Open(name);
  if (!source.ok()) return Ended(name, ExitStatus::kFailed, Unreadable(source.error()));
  const tools::TargetRefusal refusal = tools::RefusedTarget(target, name, source.value());
  if (refusal != tools::TargetRefusal::kNone) {
    return Ended(name, ExitStatus::kNothingDone, TargetRefusalText(refusal, source.value()));
  }
  // The limit itself is still accepted; a file is refused from one byte above it.
  if (const uint64_t size = source.value().size(); size > tools::kMaxProgramFileBytes) {
    return Ended(name, ExitStatus::kNothingDone,
                 std::to_string(size) + " octets, plus qu'aucun programme DOS (" +
                     std::to_string(tools::kMaxProgramFileBytes) + " au plus)");
  }
  tools::FileResult<tools::Bytes> file = source.value().Read();
  tools::FileResult<tools::FileMetadata> read = source.value().Metadata();
  // Both results have to be good before either output is assigned, so `packed` and `metadata` stay
  // untouched on failure. When both fail, the error of the contents is the one reported.
  if (!file.ok() || !read.ok()) {
    return Ended(name, ExitStatus::kFailed, Unreadable(file.ok() ? read.error() : file.error()));
  }
  packed = std::move(file.value());
  metadata = std::move(read.value());
  return std::nullopt;
}

// Up to PlaceResult the work happens in memory, so each earlier return leaves the packed file and
// the destination as they were.
tools::FileOutcome UnpackFile(const tools::BatchTarget& target, const std::string& name) {
  tools::Bytes packed;
  tools::FileMetadata metadata;
  if (std::optional<tools::FileOutcome> ended = ReadPacked(target, name, packed, metadata)) {
    return *ended;
  }
  const Result result = Unpack(packed);
  if (result.failure != Failure::kNone) {
    // IsDamage splits the failures: a file that is not an EXEPACK program is only refused, while a
    // truncated stream makes the file count as failed.
    return Ended(name, IsDamage(result.failure) ? ExitStatus::kFailed : ExitStatus::kNothingDone,
                 FailureText(result.failure));
  }
  const Unpacked& u = result.unpacked;
  // The sizes are unsigned, hence the comparison first. 50000 bytes with 48000 expected give 2000
  // behind the image; the other way round a bare subtraction would wrap to 4294965296 instead of
  // giving 0.
  const uint32_t behind = u.file_size > u.expected_size ? u.file_size - u.expected_size : 0;
  // Only the in-place mode refuses here, since it keeps no copy of the packed file. With an output
  // directory the source remains and still holds these bytes.
  if (behind != 0 && target.place == tools::BatchPlace::kInPlace) {
    return Ended(name, ExitStatus::kNothingDone,
                 std::to_string(behind) +
                     " octets de données en fin de fichier (overlays internes) seraient "
                     "perdus : il ne sera pas décompacté sur place");
  }
  if (const tools::FileStatus placed = tools::PlaceResult(target, name, u.exe, metadata);
      !placed.ok()) {
    return Ended(name, ExitStatus::kFailed, "écriture impossible (" + placed.error().Text() + ")");
  }
  tools::FileOutcome done{.record = {.path = name}};
  done.record.summary = "décompacté, " + std::to_string(u.exe.size()) +
                        " octets (compacté : " + std::to_string(u.file_size) + " octets)";
  // Reached with a nonzero count only for an output directory; the in-place case has already
  // returned.
  if (behind != 0) {
    done.record.summary += ", " + std::to_string(behind) + " octets de fin de fichier non recopiés";
  }
  done.record.output = tools::ResultPath(target, name).string();
  return done;
}

}  // namespace

ExitStatus RunBatch(const tools::BatchTarget& target, std::span<const std::string> files,
                    std::ostream& out) {
  const tools::FileStep step = [&target](const std::string& name) {
    // Running out of memory becomes the outcome of this one file; left uncaught, the exception
    // would leave the step and carry no file name.
    try {
      return UnpackFile(target, name);
    } catch (const std::bad_alloc&) {
      return Ended(name, ExitStatus::kFailed, "mémoire insuffisante, rien n'est écrit");
    }
  };
  return tools::RunFileBatch(files, tools::RecordFormat::kLine, tools::RecordFields::kBatch, step,
                             kProgram, out);
}

}  // namespace upackexe
