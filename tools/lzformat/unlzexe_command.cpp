// SPDX-License-Identifier: MIT
// UNLZEXE: decompresses an LZEXE 0.90 or 0.91 program into a new file, once the program has
// passed the checks of --test: a program that cannot be proven whole is never written.
#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <system_error>

#include "phrases/unlzexe.h"
#include "tools/common/dos_path.h"
#include "tools/common/exe_header.h"
#include "tools/common/host_file.h"
#include "tools/lzformat/commands.h"
#include "tools/lzformat/integrity.h"
#include "tools/lzformat/lz_format.h"
#include "tools/lzformat/lzexe_file.h"
#include "tools/lzformat/program_check.h"

namespace lzformat {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHead = "UNLZEXE: ";
// Refusal row; the phrase leads the row so that a long name cannot push it off the screen row.
const std::string kRefusal = std::string(phrases::unlzexe::kRefusal) + ": ";

std::string Hex4(uint16_t v) {
  char buf[5];
  std::snprintf(buf, sizeof buf, "%04X", v);
  return buf;
}

// Why the target may not be written, if it may not: it is a symbolic link, or a file with
// contents (someone's program). An empty regular file, made for it beforehand, is replaced.
std::optional<ExitStatus> RefusedTarget(std::string_view target, const fs::path& target_path,
                                        std::ostream& out) {
  if (tools::IsSymbolicLink(target_path)) {
    out << kHead << target << " is a symbolic link; it is not replaced\n";
    return ExitStatus::kNothingDone;
  }
  std::error_code ec;
  const fs::file_status there = fs::symlink_status(target_path, ec);
  if (fs::exists(there) && (!fs::is_regular_file(there) || fs::file_size(target_path, ec) != 0)) {
    out << kHead << target << " already exists\n";
    return ExitStatus::kNothingDone;
  }
  return std::nullopt;
}

// The source, proven whole, and what the target takes over from it.
struct ProvenSource {
  UnpackedProgram program;
  tools::FileMetadata metadata;
};

// Reads the source and proves it: what it decodes to, unless the run ends here (a file that
// cannot be read, one larger than any DOS program, one that is not LZEXE's or is damaged).
std::optional<ExitStatus> ReadProven(std::string_view source, ProvenSource& proven,
                                     std::ostream& out) {
  const tools::FileResult<tools::SourceFile> file =
      tools::SourceFile::Open(tools::ResolveDosPath(source));
  if (!file.ok()) {
    out << kHead << "cannot read " << source << " (" << file.error().Text() << ")\n";
    return ExitStatus::kFailed;
  }
  if (file.value().size() > tools::kMaxProgramFileBytes) {
    out << kHead << source << " has " << file.value().size()
        << " bytes, more than any DOS program (" << tools::kMaxProgramFileBytes << " at most)\n"
        << kRefusal << source << '\n';
    return ExitStatus::kNothingDone;
  }
  const tools::FileResult<tools::Bytes> data = file.value().Read();
  tools::FileResult<tools::FileMetadata> metadata = file.value().Metadata();
  if (!data.ok() || !metadata.ok()) {
    out << kHead << "cannot read " << source << " ("
        << (data.ok() ? metadata.error() : data.error()).Text() << ")\n";
    return ExitStatus::kFailed;
  }
  Integrity integrity = CheckIntegrity(data.value());
  if (!integrity.fault.empty()) {
    if (integrity.marked) out << kHead << integrity.fault << '\n';
    out << kRefusal << source << '\n';
    return integrity.marked ? ExitStatus::kFailed : ExitStatus::kNothingDone;
  }
  proven = {std::move(integrity.program), std::move(metadata.value())};
  return std::nullopt;
}

void Report(std::string_view source, std::string_view target, const UnpackedProgram& unpacked,
            size_t file_bytes, std::ostream& out) {
  const tools::ExeHeader& h = unpacked.exe.header;
  out << kHead << source << " (LZEXE " << LzVersionName(unpacked.version) << ") -> " << target
      << '\n'
      << "Image " << unpacked.exe.image.size() << " bytes, " << unpacked.exe.relocations.size()
      << " relocations, entry " << Hex4(h.cs) << ':' << Hex4(h.ip) << ", stack " << Hex4(h.ss)
      << ':' << Hex4(h.sp) << ".\n"
      << "File " << file_bytes << " bytes.\n";
}

ExitStatus Unlzexe(std::string_view source, std::string_view target, std::ostream& out) {
  const fs::path target_path = tools::ResolveDosPath(target);
  if (std::optional<ExitStatus> refused = RefusedTarget(target, target_path, out)) return *refused;
  ProvenSource proven;
  if (std::optional<ExitStatus> ended = ReadProven(source, proven, out)) return *ended;
  const std::vector<uint8_t> result = WriteExe(proven.program.exe);
  if (const tools::FileStatus written = tools::ReplaceFile(target_path, result, proven.metadata);
      !written.ok()) {
    out << kHead << written.error().Text() << '\n';
    return ExitStatus::kFailed;
  }
  Report(source, target, proven.program, result.size(), out);
  return ExitStatus::kDone;
}

}  // namespace

ExitStatus RunUnlzexe(std::string_view source, std::string_view target, std::ostream& out) {
  try {
    return Unlzexe(source, target, out);
  } catch (const std::bad_alloc&) {
    out << kHead << "out of memory for " << source << "; nothing written\n";
    return ExitStatus::kFailed;
  }
}

}  // namespace lzformat
