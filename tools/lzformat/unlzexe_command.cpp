// UNLZEXE: decompresses an LZEXE 0.90 or 0.91 program into a new file.
#include <cstdio>
#include <string>

#include "tools/common/dos_path.h"
#include "tools/common/host_file.h"
#include "tools/lzformat/commands.h"
#include "tools/lzformat/exe_file.h"
#include "tools/lzformat/lzexe_file.h"
#include "tools/lzformat/problem_status.h"

namespace lzformat {
namespace {

// Refusal row; the phrase leads the row so that a long name cannot push it off the screen row.
constexpr std::string_view kRefusal = "not LZEXE file: ";

std::string Hex4(uint16_t v) {
  char buf[5];
  std::snprintf(buf, sizeof buf, "%04X", v);
  return buf;
}

}  // namespace

ExitStatus RunUnlzexe(std::string_view source, std::string_view target, std::ostream& out) {
  const std::filesystem::path target_path = tools::ResolveDosPath(target);
  if (tools::IsSymbolicLink(target_path)) {
    out << "UNLZEXE: " << target << " is a symbolic link; it is not replaced\n";
    return ExitStatus::kNothingDone;
  }
  // The target is a new file: one made empty for it beforehand is replaced, a file with contents
  // (someone's program) never.
  std::error_code ec;
  const std::filesystem::file_status there = std::filesystem::symlink_status(target_path, ec);
  if (std::filesystem::exists(there) && (!std::filesystem::is_regular_file(there) ||
                                         std::filesystem::file_size(target_path, ec) != 0)) {
    out << "UNLZEXE: " << target << " already exists\n";
    return ExitStatus::kNothingDone;
  }
  const tools::FileResult<tools::Bytes> file = tools::ReadHostFile(tools::ResolveDosPath(source));
  if (!file.ok()) {
    out << "UNLZEXE: cannot read " << source << '\n';
    return ExitStatus::kFailed;
  }
  UnpackedProgram unpacked;
  try {
    unpacked = DecompressExe(file.value());
  } catch (const FormatError& e) {
    if (e.problem() != Problem::kNotLzexe) out << "UNLZEXE: damaged data: " << e.what() << '\n';
    out << kRefusal << source << '\n';
    return ProblemStatus(e.problem());
  }
  const std::vector<uint8_t> result = WriteExe(unpacked.exe);
  if (const tools::FileStatus written = tools::ReplaceFile(target_path, result); !written.ok()) {
    out << "UNLZEXE: " << written.error().Text() << '\n';
    return ExitStatus::kFailed;
  }
  const tools::ExeHeader& h = unpacked.exe.header;
  out << "UNLZEXE: " << source << " (LZEXE "
      << (unpacked.version == LzVersion::k090 ? "0.90" : "0.91") << ") -> " << target << '\n'
      << "Image " << unpacked.exe.image.size() << " bytes, " << unpacked.exe.relocations.size()
      << " relocations, entry " << Hex4(h.cs) << ':' << Hex4(h.ip) << ", stack " << Hex4(h.ss)
      << ':' << Hex4(h.sp) << ".\n"
      << "File " << result.size() << " bytes.\n";
  return ExitStatus::kDone;
}

}  // namespace lzformat
