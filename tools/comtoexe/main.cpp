// COMTOEXE NAME.COM NAME.EXE: writes NAME.EXE, an EXE file that runs the COM program NAME.COM.
// A file that already is an EXE file, one too large for a COM program, a missing file or an
// existing target are refused and nothing is changed.
#include <cstdio>
#include <filesystem>
#include <string>

#include "convert.h"
#include "dos_path.h"
#include "host_file.h"

namespace {

namespace fs = std::filesystem;

enum ExitCode { kOk = 0, kFailed = 1, kUsage = 2 };

void Say(const std::string& row) {
  std::printf("%s\n", row.c_str());
}

int Refuse(const std::string& row) {
  Say(row);
  Say("Aucun fichier n'a été modifié.");
  return kFailed;
}

int Run(const std::string& com_name, const std::string& exe_name) {
  const fs::path com_path = tools::ResolveDosPath(com_name);
  const std::optional<tools::Bytes> com = tools::ReadHostFile(com_path);
  if (!com) return Refuse("Erreur : fichier " + com_name + " introuvable ou illisible.");

  const comtoexe::Result result = comtoexe::Convert(*com);
  switch (result.failure) {
    case comtoexe::Failure::kNone:
      break;
    case comtoexe::Failure::kAlreadyExe:
      Say("Fichier " + com_name + " :");
      return Refuse("Conversion refusée, ce fichier semble déjà être un fichier EXE.");
    case comtoexe::Failure::kTooLarge:
      return Refuse("Erreur : " + com_name + " fait " + std::to_string(com->size()) +
                    " octets, trop pour un programme COM (" +
                    std::to_string(comtoexe::kMaxComSize) + " au plus).");
  }

  const fs::path exe_path = tools::ResolveDosPath(exe_name);
  std::error_code ec;
  if (fs::exists(exe_path, ec) || ec) {
    return Refuse("Erreur : " + exe_name + " existe déjà, il serait écrasé.");
  }
  const fs::path temp = tools::WriteTempBeside(exe_path, result.exe);
  if (temp.empty()) return Refuse("Erreur : impossible d'écrire " + exe_name + ".");
  if (!tools::RenameNoReplace(temp, exe_path)) {
    fs::remove(temp, ec);
    return Refuse("Erreur : impossible de créer " + exe_name + ".");
  }
  Say(com_name + " (" + std::to_string(com->size()) + " octets) converti en " + exe_name + " (" +
      std::to_string(result.exe.size()) + " octets).");
  return kOk;
}

}  // namespace

int main(int argc, char** argv) {
  Say("COMTOEXE - conversion d'un programme COM en programme EXE");
  if (argc != 3) {
    Say("Usage : COMTOEXE NOM.COM NOM.EXE");
    return kUsage;
  }
  return Run(argv[1], argv[2]);
}
