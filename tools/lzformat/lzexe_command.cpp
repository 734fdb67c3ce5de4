// LZEXE: checks the file, asks about overlays and EXEPACK, compresses and replaces the file.
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "formats/exepack.h"
#include "tools/common/dos_path.h"
#include "tools/common/host_file.h"
#include "tools/common/temp_file.h"
#include "tools/lzformat/commands.h"
#include "tools/lzformat/exe_file.h"
#include "tools/lzformat/lzexe_file.h"
#include "tools/lzformat/lzexe_text.h"
#include "tools/lzformat/problem_status.h"
#include "tools/lzformat/verify.h"

namespace lzformat {
namespace {

namespace text = lzexe_text;

constexpr std::string_view kDefaultExtension = ".EXE";

// NAME with ".EXE" appended unless its last component already has an extension.
std::string ExeName(std::string_view name) {
  const size_t last = name.find_last_of("\\/:");
  const std::string_view base = last == std::string_view::npos ? name : name.substr(last + 1);
  std::string result(name);
  if (base.find('.') == std::string_view::npos) result += kDefaultExtension;
  return result;
}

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

// The program's file, read whole: what it holds unless the run ends here (a link, a file that
// cannot be read, a file already compressed).
std::optional<ExitStatus> ReadProgram(const std::string& dos_name,
                                      const std::filesystem::path& path, tools::Bytes& file,
                                      std::ostream& out) {
  if (tools::IsSymbolicLink(path)) {
    out << text::Error(dos_name + " est un lien symbolique, fichier inchangé.") << '\n';
    return ExitStatus::kNothingDone;
  }
  tools::FileResult<tools::Bytes> read = tools::ReadHostFile(path);
  if (!read.ok()) {
    out << text::NotFound(dos_name) << '\n';
    return ExitStatus::kFailed;
  }
  file = std::move(read.value());
  if (const std::optional<LzVersion> version = LzSignature(file)) {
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

// The questions about overlays and EXEPACK. One question per run: after "N" to the overlay
// question an EXEPACK file is compressed as it is (unpacking it would lose the overlays), with a
// note instead of a second question. True when the user chose to stop.
bool UserStopsAtQuestions(const tools::Bytes& file, const ExeFile& exe, std::istream& answers,
                          bool echo_answers, std::ostream& out) {
  bool asked = false;
  if (!exe.trailer.empty()) {
    out << text::SizeDisagrees(file.size(), file.size() - exe.trailer.size()) << '\n'
        << text::TrailerKept() << '\n';
    if (UserStops(answers, echo_answers, out)) return true;
    asked = true;
  }
  if (!IsExepacked(file)) return false;
  if (asked) {
    out << text::ExepackKept() << '\n';
    return false;
  }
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

// Writes the compressed program beside the file and gives it the file's name. The finished file
// is decoded back from the disk before it takes the program's name; the temporary file is
// removed when anything fails on the way. True when the file was replaced.
bool ReplaceProven(const std::filesystem::path& path, const ExeFile& exe,
                   const tools::Bytes& packed, std::ostream& out) {
  tools::FileResult<tools::TempFile> written =
      tools::TempFile::Write(path, packed, tools::ModeFor(path));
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
    out << text::Error("écriture impossible, fichier inchangé (" + replaced.error().Text() + ")")
        << '\n';
    return false;
  }
  return true;
}

}  // namespace

ExitStatus RunLzexe(std::string_view name, std::istream& answers, bool echo_answers,
                    std::ostream& out, const AlterWritten& alter_written) {
  const std::string dos_name = ExeName(name);
  out << text::Banner(dos_name) << '\n';
  const std::filesystem::path path = tools::ResolveDosPath(dos_name);
  tools::Bytes file;
  if (std::optional<ExitStatus> ended = ReadProgram(dos_name, path, file, out)) return *ended;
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
  if (!ReplaceProven(path, exe, packed.file, out)) return ExitStatus::kFailed;
  out << text::Passage(before, after) << '\n'
      << text::Gain(before, after) << '\n'
      << text::Done(dos_name) << '\n';
  return ExitStatus::kDone;
}

}  // namespace lzformat
