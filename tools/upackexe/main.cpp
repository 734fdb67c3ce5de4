// SPDX-License-Identifier: MIT
// UPACKEXE NAME: unpacks the EXEPACK-packed program NAME.EXE. The unpacked program becomes
// NAME.EXE, with the packed one's metadata, and the packed one is kept as NAME.OLD. Data behind
// the packed image is reported and not copied. Nothing is changed when the file cannot be
// unpacked, is a symbolic link, has other hard links, is larger than any DOS program, or
// NAME.OLD already exists.
// UPACKEXE --output-dir=DIR FILE... and --in-place FILE...: the same for programs given by host
// path, each on its own (upackexe_batch.h).
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "dosname/letter_case.h"
#include "hostopts/long_options.h"
#include "hostopts/standard_options.h"
#include "tools/common/dos_path.h"
#include "tools/common/exe_header.h"
#include "tools/common/host_file.h"
#include "tools/common/row_output.h"
#include "tools/common/standard_descriptors.h"
#include "tools/common/temp_file.h"
#include "tools/common/termination_signals.h"
#include "tools/common/tool_rows.h"
#include "tools/upackexe/failure_kind.h"
#include "tools/upackexe/unpack.h"
#include "tools/upackexe/upackexe_batch.h"
#include "tools/upackexe/upackexe_text.h"

namespace {

namespace fs = std::filesystem;
using tools::ExitStatus;
using tools::Fail;
using tools::Refuse;
using tools::Say;

constexpr std::string_view kExeExtension = ".EXE";
constexpr std::string_view kOldExtension = ".OLD";

bool EndsWithIgnoringCase(std::string_view text, std::string_view tail) {
  if (text.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i) {
    if (dosname::AsciiUpper(text[text.size() - tail.size() + i]) != tail[i]) return false;
  }
  return true;
}

// Keeps the packed program as NAME.OLD and puts the unpacked one in its place as NAME.EXE. The
// termination signals wait until both names are settled; NAME.EXE names a whole program all
// the time.
ExitStatus ReplaceKeepingOld(const std::string& exe_name, const fs::path& exe_path,
                             const std::string& old_name, const fs::path& old_path,
                             const tools::Bytes& packed, const tools::FileMetadata& metadata,
                             tools::TempFile& unpacked) {
  const tools::HeldTerminationSignals held;
  if (const tools::FileStatus kept = tools::KeepBackup(exe_path, old_path, packed, metadata);
      !kept.ok()) {
    return Fail("Erreur : impossible de conserver " + exe_name + " sous le nom " + old_name + ".",
                kept.error());
  }
  const tools::FileStatus replaced = unpacked.RenameOver(exe_path);
  if (replaced.ok()) return ExitStatus::kDone;
  Say("Erreur : impossible d'écrire le nouveau " + exe_name + ".");
  tools::SayCause(replaced.error());
  if (const tools::FileStatus removed = tools::RemoveName(old_path); !removed.ok()) {
    Say("Erreur : impossible de retirer " + old_name + ".");
    tools::SayCause(removed.error());
    Say("Le programme compacté est inchangé sous le nom " + exe_name + ", et aussi sous le nom " +
        old_name + ".");
    return ExitStatus::kFailed;
  }
  return Fail("Le programme compacté est inchangé sous le nom " + exe_name + ".");
}

// The packed program read, and what the unpacked one takes over from it.
struct Packed {
  tools::Bytes file;
  tools::FileMetadata metadata;
};

// Reads the packed program: its contents, unless the run ends here (a symbolic link, a file that
// cannot be read, one larger than any DOS program, one with other hard links, which would keep
// the packed program when this name gets the unpacked one).
std::optional<ExitStatus> ReadPacked(const std::string& exe_name, const fs::path& exe_path,
                                     Packed& packed) {
  if (tools::IsSymbolicLink(exe_path)) {
    return Refuse("Erreur : " + exe_name + " est un lien symbolique, il ne sera pas remplacé.");
  }
  const tools::FileResult<tools::SourceFile> source = tools::SourceFile::Open(exe_path);
  if (!source.ok()) return Fail("Erreur : fichier " + exe_name + " introuvable ou illisible.");
  const uint64_t size = source.value().size();
  if (size > tools::kMaxProgramFileBytes) {
    return Refuse("Erreur : " + exe_name + " fait " + std::to_string(size) +
                  " octets, plus qu'aucun programme DOS (" +
                  std::to_string(tools::kMaxProgramFileBytes) + " au plus).");
  }
  if (const uint64_t links = source.value().links(); links > 1) {
    return Refuse("Erreur : " + exe_name + " a " + std::to_string(links) +
                  " liens physiques, il ne sera pas remplacé.");
  }
  tools::FileResult<tools::Bytes> file = source.value().Read();
  tools::FileResult<tools::FileMetadata> metadata = source.value().Metadata();
  if (!file.ok() || !metadata.ok()) {
    return Fail("Erreur : lecture de " + exe_name + " impossible.",
                file.ok() ? metadata.error() : file.error());
  }
  packed = {std::move(file.value()), std::move(metadata.value())};
  return std::nullopt;
}

ExitStatus Run(std::string name) {
  if (EndsWithIgnoringCase(name, kExeExtension)) name.resize(name.size() - kExeExtension.size());
  const std::string exe_name = name + std::string(kExeExtension);
  const std::string old_name = name + std::string(kOldExtension);
  const fs::path exe_path = tools::ResolveDosPath(exe_name);

  Packed packed;
  if (std::optional<ExitStatus> ended = ReadPacked(exe_name, exe_path, packed)) return *ended;
  const upackexe::Result result = upackexe::Unpack(packed.file);
  if (result.failure != upackexe::Failure::kNone) {
    const std::string row = "Erreur : " + exe_name + " : " + upackexe::FailureText(result.failure);
    return upackexe::IsDamage(result.failure) ? Fail(row) : Refuse(row);
  }
  const upackexe::Unpacked& u = result.unpacked;
  const fs::path old_path = tools::ResolveDosPath(old_name);
  if (tools::NameTaken(old_path)) {
    return Refuse("Erreur : " + old_name + " existe déjà, il serait écrasé.");
  }

  Say(exe_name + " : en-tête EXEPACK de " + std::to_string(u.vars_size) + " octets, " +
      std::to_string(u.relocations) + " relocations.");
  if (u.file_size > u.expected_size) {
    Say(upackexe::OverlayRow(u.file_size, u.expected_size));
    Say("Les données en fin de fichier (overlays internes) ne sont pas recopiées.");
  }

  tools::FileResult<tools::TempFile> unpacked =
      tools::TempFile::Write(exe_path, u.exe, packed.metadata);
  if (!unpacked.ok()) {
    return Fail("Erreur : écriture impossible dans le dossier de " + exe_name + ".",
                unpacked.error());
  }
  if (const ExitStatus replaced = ReplaceKeepingOld(exe_name, exe_path, old_name, old_path,
                                                    packed.file, packed.metadata, unpacked.value());
      replaced != ExitStatus::kDone) {
    return replaced;
  }
  Say(exe_name + " décompacté : " + std::to_string(u.exe.size()) +
      " octets (compacté : " + std::to_string(u.file_size) + " octets).");
  Say("Le programme compacté est conservé sous le nom " + old_name + ".");
  return ExitStatus::kDone;
}

constexpr std::string_view kProgram = "upackexe";
constexpr std::string_view kOutputDirOption = "output-dir";
constexpr std::string_view kInPlaceOption = "in-place";

constexpr std::string_view kHelp =
    R"(Usage: upackexe NAME                      unpack NAME.EXE, keeping the packed one as NAME.OLD
       upackexe --output-dir=DIR FILE...  unpack each FILE into DIR
       upackexe --in-place FILE...        unpack each FILE in its own place, keeping no copy

Takes the Microsoft EXEPACK packing off a DOS program, so that LZEXE can compress it
further, and talks in French. NAME is a DOS name without an extension; names are found
without regard to letter case. With --output-dir or --in-place each FILE is a host path
and gets one line of its own; the result keeps the packed program's owner, group, mode,
extended attributes and date.

Options, before "--" (upackexe -- --help unpacks --help.EXE):
  --output-dir=DIR    write each unpacked FILE into DIR under its own name; a name
                      already taken in DIR is refused, never replaced
  --in-place          put each unpacked FILE in the place of the packed one; a symbolic
                      link, a file with other hard links or one with data behind its
                      packed image is refused
  --help              this text
  --version           the version

Environment: none of its own.

Manual page: man upackexe (exit statuses under EXIT STATUS)
)";

int Upackexe(int argc, char** argv) {
  const tools::EscapedRows rows;
  Say("UPACKEXE - décompactage des programmes EXEPACK");
  if (argc != 2) {
    Say("Usage : UPACKEXE NOM    (NOM sans extension : NOM.EXE est décompacté,");
    Say("        le programme compacté est conservé sous le nom NOM.OLD)");
    return tools::ExitCode(ExitStatus::kUsage);
  }
  try {
    return tools::ExitCode(Run(argv[1]));
  } catch (const std::bad_alloc&) {
    return tools::ExitCode(
        Fail(std::string("Erreur : mémoire insuffisante pour ") + argv[1] + "."));
  }
}

// The batch mode the options ask for, if any; the refusal's text when they do not go together.
std::variant<std::optional<tools::BatchTarget>, std::string> ReadBatchTarget(
    const hostopts::CommandLine& line) {
  std::string dir;
  const bool output_dir = hostopts::FindOption(line, kOutputDirOption, &dir);
  const bool in_place = hostopts::FindOption(line, kInPlaceOption);
  if (output_dir && in_place) return std::string("--output-dir and --in-place exclude each other");
  if (output_dir && dir.empty()) return std::string("option --output-dir needs a directory");
  if (!output_dir && !in_place) return std::optional<tools::BatchTarget>();
  if (line.words.empty()) return std::string("no FILE to unpack");
  return std::optional<tools::BatchTarget>(tools::BatchTarget{
      output_dir ? tools::BatchPlace::kOutputDir : tools::BatchPlace::kInPlace, dir});
}

}  // namespace

int main(int argc, char** argv) {
  tools::HoldClosedStandardDescriptors();
  hostopts::CommandLine line = hostopts::ParseLongOptions(
      argc, argv,
      hostopts::WithStandardOptions({{kOutputDirOption, true}, {kInPlaceOption, false}}),
      hostopts::UnknownOption::kError);
  if (!line.error.empty()) return hostopts::RefuseCommandLine(kProgram, line.error, kHelp, stderr);
  if (std::optional<int> answered =
          hostopts::AnswerStandardOptions(line, kProgram, kHelp, stdout)) {
    return *answered;
  }
  const std::variant<std::optional<tools::BatchTarget>, std::string> batch = ReadBatchTarget(line);
  if (const auto* refusal = std::get_if<std::string>(&batch)) {
    return hostopts::RefuseCommandLine(kProgram, *refusal, kHelp, stderr);
  }
  if (const auto& target = std::get<std::optional<tools::BatchTarget>>(batch)) {
    return tools::ExitCode(upackexe::RunBatch(*target, line.words, std::cout));
  }
  hostopts::ProgramArguments arguments(argv[0], std::move(line));
  return Upackexe(arguments.argc(), arguments.argv());
}
