// SPDX-License-Identifier: MIT
// COMTOEXE NAME.COM NAME.EXE: writes NAME.EXE, an EXE file that runs the COM program NAME.COM,
// with the COM file's metadata. A file that already is an EXE file, one too large for a COM
// program (refused by its size, unread), a missing file or an existing target (a symbolic link
// included) are refused and nothing is changed.
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "hostopts/standard_options.h"
#include "phrases/comtoexe.h"
#include "tools/common/dos_path.h"
#include "tools/common/host_file.h"
#include "tools/common/row_output.h"
#include "tools/common/standard_descriptors.h"
#include "tools/common/tool_rows.h"
#include "tools/comtoexe/convert.h"

namespace {

namespace fs = std::filesystem;
using tools::ExitStatus;
using tools::Fail;
using tools::Refuse;
using tools::Say;

// The COM program read, and what the EXE file takes over from it.
struct Com {
  tools::Bytes file;
  tools::FileMetadata metadata;
};

ExitStatus RefuseTooLarge(const std::string& com_name, uint64_t size) {
  return Refuse("Erreur : " + com_name + " fait " + std::to_string(size) +
                " octets, trop pour un programme COM (" + std::to_string(comtoexe::kMaxComSize) +
                " au plus).");
}

// Reads the COM program: its contents, unless the run ends here (a file that cannot be read, or
// one too large for a COM program, refused by its size before it is read).
std::optional<ExitStatus> ReadCom(const std::string& com_name, Com& com) {
  const tools::FileResult<tools::SourceFile> source =
      tools::SourceFile::Open(tools::ResolveDosPath(com_name));
  if (!source.ok()) return Fail("Erreur : fichier " + com_name + " introuvable ou illisible.");
  if (source.value().size() > comtoexe::kMaxComSize) {
    return RefuseTooLarge(com_name, source.value().size());
  }
  tools::FileResult<tools::Bytes> file = source.value().Read();
  tools::FileResult<tools::FileMetadata> metadata = source.value().Metadata();
  if (!file.ok() || !metadata.ok()) {
    return Fail("Erreur : lecture de " + com_name + " impossible.",
                file.ok() ? metadata.error() : file.error());
  }
  com = {std::move(file.value()), std::move(metadata.value())};
  return std::nullopt;
}

ExitStatus Run(const std::string& com_name, const std::string& exe_name) {
  Com com;
  if (std::optional<ExitStatus> ended = ReadCom(com_name, com)) return *ended;
  const comtoexe::Result result = comtoexe::Convert(com.file);
  switch (result.failure) {
    case comtoexe::Failure::kNone:
      break;
    case comtoexe::Failure::kAlreadyExe:
      Say("Fichier " + com_name + " :");
      return Refuse("Conversion refusée, ce fichier " +
                    std::string(phrases::comtoexe::kAlreadyExe) + ".");
    case comtoexe::Failure::kTooLarge:
      return RefuseTooLarge(com_name, com.file.size());  // it grew after it was opened
  }

  const fs::path exe_path = tools::ResolveDosPath(exe_name);
  if (tools::IsSymbolicLink(exe_path)) {
    return Refuse("Erreur : " + exe_name + " est un lien symbolique, il ne sera pas remplacé.");
  }
  if (tools::NameTaken(exe_path)) {
    return Refuse("Erreur : " + exe_name + " existe déjà, il serait écrasé.");
  }
  if (const tools::FileStatus written = tools::WriteNewFile(exe_path, result.exe, com.metadata);
      !written.ok()) {
    return Fail("Erreur : impossible de créer " + exe_name + ".", written.error());
  }
  Say(com_name + " (" + std::to_string(com.file.size()) + " octets) converti en " + exe_name +
      " (" + std::to_string(result.exe.size()) + " octets).");
  return ExitStatus::kDone;
}

constexpr std::string_view kHelp =
    R"(Usage: comtoexe NAME.COM NAME.EXE      write NAME.EXE, an EXE program that runs NAME.COM

Wraps a DOS COM program in an EXE header, and talks in French. The names are DOS
names, found without regard to letter case; the COM file is left as it is and an
existing NAME.EXE is never replaced.

Options, before "--" (comtoexe -- --help.COM X.EXE converts --help.COM):
  --help       this text
  --version    the version

Environment: none of its own.

Manual page: man comtoexe (exit statuses under EXIT STATUS)
)";

int Comtoexe(int argc, char** argv) {
  const tools::EscapedRows rows;
  Say("COMTOEXE - conversion d'un programme COM en programme EXE");
  if (argc != 3) {
    Say("Usage : COMTOEXE NOM.COM NOM.EXE");
    return tools::ExitCode(ExitStatus::kUsage);
  }
  try {
    return tools::ExitCode(Run(argv[1], argv[2]));
  } catch (const std::bad_alloc&) {
    return tools::ExitCode(
        Fail(std::string("Erreur : mémoire insuffisante pour ") + argv[1] + "."));
  }
}

}  // namespace

int main(int argc, char** argv) {
  tools::HoldClosedStandardDescriptors();
  return hostopts::RunWithStandardOptions(argc, argv, "comtoexe", kHelp, &Comtoexe);
}
