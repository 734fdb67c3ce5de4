// LZEXE: checks the file, asks about overlays and EXEPACK, compresses and replaces the file.
#include <cstring>
#include <optional>
#include <string>

#include "tools/common/dos_path.h"
#include "tools/common/exepack_format.h"
#include "tools/common/host_file.h"
#include "tools/common/temp_file.h"
#include "tools/lzformat/commands.h"
#include "tools/lzformat/exe_file.h"
#include "tools/lzformat/lzexe_file.h"
#include "tools/lzformat/lzexe_text.h"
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

bool IsExepacked(const tools::Bytes& file, const ExeFile& exe) {
  const std::optional<tools::ExepackVarsPlace> place = tools::FindExepackVars(exe.header);
  const std::string_view signature = tools::kExepackSignature;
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

}  // namespace

ExitStatus RunLzexe(std::string_view name, std::istream& answers, bool echo_answers,
                    std::ostream& out, const AlterWritten& alter_written) {
  const std::string dos_name = ExeName(name);
  out << text::Banner(dos_name) << '\n';
  const std::filesystem::path path = tools::ResolveDosPath(dos_name);
  if (tools::IsSymbolicLink(path)) {
    out << text::Error(dos_name + " est un lien symbolique, fichier inchangé.") << '\n';
    return ExitStatus::kFailed;
  }
  const tools::FileResult<tools::Bytes> read = tools::ReadHostFile(path);
  if (!read.ok()) {
    out << text::NotFound(dos_name) << '\n';
    return ExitStatus::kFailed;
  }
  const tools::Bytes& file = read.value();
  if (const std::optional<LzVersion> version = LzSignature(file)) {
    out << text::AlreadyCompressed(*version) << '\n';
    return ExitStatus::kNothingDone;
  }

  ExeFile exe;
  try {
    exe = ParseExe(file);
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
    return ExitStatus::kFailed;
  }

  // One question per run: after "N" to the overlay question an EXEPACK file is compressed as
  // it is (unpacking it would lose the overlays), with a note instead of a second question.
  bool asked = false;
  if (!exe.trailer.empty()) {
    out << text::SizeDisagrees(file.size(), file.size() - exe.trailer.size()) << '\n'
        << text::TrailerKept() << '\n';
    if (UserStops(answers, echo_answers, out)) {
      out << text::Stopped() << '\n';
      return ExitStatus::kNothingDone;
    }
    asked = true;
  }
  if (IsExepacked(file, exe)) {
    if (asked) {
      out << text::ExepackKept() << '\n';
    } else {
      out << text::Exepack() << '\n';
      if (UserStops(answers, echo_answers, out)) {
        out << text::Stopped() << '\n';
        return ExitStatus::kNothingDone;
      }
    }
  }

  CompressedProgram packed;
  try {
    packed = CompressExe(exe);
  } catch (const FormatError& e) {
    out << text::Error(text::ProblemText(e.problem())) << '\n';
    return ExitStatus::kFailed;
  }
  const uint64_t before = file.size();
  const uint64_t after = packed.file.size();
  if (after >= before) {
    out << text::Passage(before, after) << '\n'
        << text::Gain(before, after) << '\n'
        << text::NotWorthIt() << '\n';
    return ExitStatus::kNothingDone;
  }
  if (alter_written) alter_written(packed.file);
  // The finished file is decoded back from the disk before it takes the program's name; the
  // temporary file is removed when anything fails on the way.
  tools::FileResult<tools::TempFile> written =
      tools::TempFile::Write(path, packed.file, tools::ModeFor(path));
  if (written.ok()) {
    if (const Difference difference = ProveCompressed(exe, written.value().path());
        difference != Difference::kNone) {
      out << text::Unproven(difference) << '\n';
      return ExitStatus::kFailed;
    }
  }
  const tools::FileStatus replaced =
      written.ok() ? written.value().RenameOver(path) : tools::FileStatus(written.error());
  if (!replaced.ok()) {
    out << text::Error("écriture impossible, fichier inchangé (" + replaced.error().Text() + ")")
        << '\n';
    return ExitStatus::kFailed;
  }
  out << text::Passage(before, after) << '\n'
      << text::Gain(before, after) << '\n'
      << text::Done(dos_name) << '\n';
  return ExitStatus::kDone;
}

}  // namespace lzformat
