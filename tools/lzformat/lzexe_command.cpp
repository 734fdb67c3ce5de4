// SPDX-License-Identifier: MIT
// LZEXE: checks the file, asks about overlays and EXEPACK, compresses and replaces the file.
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "formats/exepack.h"
#include "tools/common/dos_path.h"
#include "tools/common/exe_header.h"
#include "tools/common/host_file.h"
#include "tools/common/temp_file.h"
#include "tools/lzformat/commands.h"
#include "tools/lzformat/lz_format.h"
#include "tools/lzformat/lzexe_file.h"
#include "tools/lzformat/lzexe_text.h"
#include "tools/lzformat/problem_status.h"
#include "tools/lzformat/verify.h"

namespace lzformat {
namespace {

namespace text = lzexe_text;

constexpr std::string_view kDefaultExtension = ".EXE";

// NAME with ".EXE" appended unless its last component already has an extension; a dot in a
// directory's name is no extension ("KEEN.V1/KEEN" is KEEN.V1/KEEN.EXE), and a colon is part of
// a name (a drive "C:" has no dot either way).
std::string ExeName(std::string_view name) {
  const size_t last = name.find_last_of("\\/");
  const std::string_view base = last == std::string_view::npos ? name : name.substr(last + 1);
  std::string result(name);
  if (base.find('.') == std::string_view::npos) result += kDefaultExtension;
  return result;
}

// The program read, and what the compressed file takes over from it.
struct Program {
  tools::Bytes file;
  tools::FileMetadata metadata;
};

bool IsExepacked(const tools::Bytes& file) {
  const std::optional<formats::ExepackVarsPlace> place =
      formats::FindExepackVars(formats::ReadMzHeader(file));
  const std::string_view signature = formats::kExepackSignature;
  return place && uint64_t{place->signature_at} + signature.size() <= file.size() &&
         std::memcmp(file.data() + place->signature_at, signature.data(), signature.size()) == 0;
}

// Asks whether to stop. The first non-blank character of an answer line decides: "O" stops,
// "N" goes on; other lines are passed over, and the end of the input stops.
bool UserStops(std::istream& answers, bool echo, std::ostream& out) {
  out << text::Question() << std::flush;
  std::string line;
  while (std::getline(answers, line)) {
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) continue;
    const char c = line[first];
    if (c == 'O' || c == 'o' || c == 'N' || c == 'n') {
      if (echo) out << c;
      out << '\n';
      return c == 'O' || c == 'o';
    }
  }
  out << '\n';
  return true;
}

// A file that is refused for what it is, before it is read: one larger than any DOS program, or
// one with other names, which would keep the uncompressed program when this one is replaced.
std::optional<ExitStatus> RefusedUnread(const std::string& dos_name,
                                        const tools::SourceFile& source, std::ostream& out) {
  if (source.size() > tools::kMaxProgramFileBytes) {
    out << text::TooLarge(dos_name, source.size()) << '\n';
    return ExitStatus::kNothingDone;
  }
  if (source.links() > 1) {
    out << text::OtherLinks(dos_name, source.links()) << '\n';
    return ExitStatus::kNothingDone;
  }
  return std::nullopt;
}

// The program's file, read whole, and what the compressed file takes over from it: what it holds
// unless the run ends here (a link, a file that cannot be read or is refused unread, a file
// already compressed).
std::optional<ExitStatus> ReadProgram(const std::string& dos_name,
                                      const std::filesystem::path& path, Program& program,
                                      std::ostream& out) {
  if (tools::IsSymbolicLink(path)) {
    out << text::SymbolicLink(dos_name) << '\n';
    return ExitStatus::kNothingDone;
  }
  const tools::FileResult<tools::SourceFile> source = tools::SourceFile::Open(path);
  if (!source.ok()) {
    out << text::NotFound(dos_name) << '\n';
    return ExitStatus::kFailed;
  }
  if (std::optional<ExitStatus> refused = RefusedUnread(dos_name, source.value(), out)) {
    return refused;
  }
  tools::FileResult<tools::Bytes> read = source.value().Read();
  tools::FileResult<tools::FileMetadata> metadata = source.value().Metadata();
  if (!read.ok() || !metadata.ok()) {
    out << text::ReadFailed(read.ok() ? metadata.error().Text() : read.error().Text()) << '\n';
    return ExitStatus::kFailed;
  }
  program = {std::move(read.value()), std::move(metadata.value())};
  if (const std::optional<LzVersion> version = LzSignature(program.file)) {
    out << text::AlreadyCompressed(*version) << '\n';
    return ExitStatus::kNothingDone;
  }
  return std::nullopt;
}

// The file's EXE layout, or the reason it has none that can be compressed.
std::optional<ExitStatus> ParseProgram(const tools::Bytes& file, ExeFile& exe, std::ostream& out) {
  try {
    exe = ParseExe(file);
    return std::nullopt;
  } catch (const FormatError& e) {
    switch (e.problem()) {
      case Problem::kNotExe:
        out << text::NotExe() << '\n';
        break;
      case Problem::kFileTruncated:
        out << text::FileTruncated(file.size(), DeclaredFileSize(ReadHeader(file))) << '\n';
        break;
      default:
        out << text::Error(text::ProblemText(e.problem())) << '\n';
    }
    return ProblemStatus(e.problem());
  }
}

// The questions about overlays and EXEPACK: each report brings its own, so that a file with
// overlays that EXEPACK packed gets both, the overlay question first, and every run that finds
// EXEPACK's packing reports it with the phrase the front end reads. Going on after the EXEPACK
// report compresses the packed file as it is. True when the user chose to stop.
bool UserStopsAtQuestions(const tools::Bytes& file, const ExeFile& exe, std::istream& answers,
                          bool echo_answers, std::ostream& out) {
  if (!exe.trailer.empty()) {
    out << text::SizeDisagrees(file.size(), file.size() - exe.trailer.size()) << '\n'
        << text::TrailerKept() << '\n';
    if (UserStops(answers, echo_answers, out)) return true;
  }
  if (!IsExepacked(file)) return false;
  out << text::Exepack() << '\n';
  return UserStops(answers, echo_answers, out);
}

// The compressed program, unless compression fails or does not make the file smaller.
std::optional<ExitStatus> Compress(const tools::Bytes& file, const ExeFile& exe,
                                   CompressedProgram& packed, std::ostream& out) {
  try {
    packed = CompressExe(exe);
  } catch (const FormatError& e) {
    out << text::Error(text::ProblemText(e.problem())) << '\n';
    return ProblemStatus(e.problem());
  }
  if (packed.file.size() >= file.size()) {
    out << text::Passage(file.size(), packed.file.size()) << '\n'
        << text::Gain(file.size(), packed.file.size()) << '\n'
        << text::NotWorthIt() << '\n';
    return ExitStatus::kNothingDone;
  }
  return std::nullopt;
}

// Writes the compressed program beside the file, with the program's metadata, and gives it the
// file's name. The finished file is decoded back from the disk before it takes the program's
// name; the temporary file is removed when anything fails on the way. True when the file was
// replaced.
bool ReplaceProven(const std::filesystem::path& path, const ExeFile& exe,
                   const tools::Bytes& packed, const tools::FileMetadata& metadata,
                   std::ostream& out) {
  tools::FileResult<tools::TempFile> written = tools::TempFile::Write(path, packed, metadata);
  if (written.ok()) {
    if (const Difference difference = ProveCompressed(exe, written.value().path());
        difference != Difference::kNone) {
      out << text::Unproven(difference) << '\n';
      return false;
    }
  }
  const tools::FileStatus replaced =
      written.ok() ? written.value().RenameOver(path) : tools::FileStatus(written.error());
  if (!replaced.ok()) {
    out << text::WriteFailed(replaced.error().Text()) << '\n';
    return false;
  }
  return true;
}

ExitStatus Lzexe(const std::string& dos_name, std::istream& answers, bool echo_answers,
                 std::ostream& out, const AlterWritten& alter_written) {
  out << text::Banner(dos_name) << '\n';
  const std::filesystem::path path = tools::ResolveDosPath(dos_name);
  Program program;
  if (std::optional<ExitStatus> ended = ReadProgram(dos_name, path, program, out)) return *ended;
  const tools::Bytes& file = program.file;
  ExeFile exe;
  if (std::optional<ExitStatus> ended = ParseProgram(file, exe, out)) return *ended;
  if (UserStopsAtQuestions(file, exe, answers, echo_answers, out)) {
    out << text::Stopped() << '\n';
    return ExitStatus::kNothingDone;
  }
  CompressedProgram packed;
  if (std::optional<ExitStatus> ended = Compress(file, exe, packed, out)) return *ended;
  const uint64_t before = file.size();
  const uint64_t after = packed.file.size();
  if (alter_written) alter_written(packed.file);
  if (!ReplaceProven(path, exe, packed.file, program.metadata, out)) return ExitStatus::kFailed;
  out << text::Passage(before, after) << '\n'
      << text::Gain(before, after) << '\n'
      << text::Done(dos_name) << '\n';
  return ExitStatus::kDone;
}

}  // namespace

ExitStatus RunLzexe(std::string_view name, std::istream& answers, bool echo_answers,
                    std::ostream& out, const AlterWritten& alter_written) {
  const std::string dos_name = ExeName(name);
  try {
    return Lzexe(dos_name, answers, echo_answers, out, alter_written);
  } catch (const std::bad_alloc&) {
    out << text::OutOfMemory(dos_name) << '\n';
    return ExitStatus::kFailed;
  }
}

}  // namespace lzformat
