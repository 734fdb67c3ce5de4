// UPACKEXE NAME: unpacks the EXEPACK-packed program NAME.EXE. The unpacked program becomes
// NAME.EXE and the packed one is kept as NAME.OLD. Data behind the packed image is reported and
// not copied. Nothing is changed when the file cannot be unpacked or NAME.OLD already exists.
#include <cstdio>
#include <filesystem>
#include <string>

#include "dos_path.h"
#include "dosname/letter_case.h"
#include "host_file.h"
#include "report.h"
#include "unpack.h"

namespace {

namespace fs = std::filesystem;

enum ExitCode { kOk = 0, kFailed = 1, kUsage = 2 };

constexpr std::string_view kExeExtension = ".EXE";
constexpr std::string_view kOldExtension = ".OLD";

void Say(const std::string& row) {
  std::printf("%s\n", row.c_str());
}

int Refuse(const std::string& row) {
  Say(row);
  Say("Aucun fichier n'a été modifié.");
  return kFailed;
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view tail) {
  if (text.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i) {
    if (dosname::AsciiUpper(text[text.size() - tail.size() + i]) != tail[i]) return false;
  }
  return true;
}

int Run(std::string name) {
  if (EndsWithIgnoringCase(name, kExeExtension)) name.resize(name.size() - kExeExtension.size());
  const std::string exe_name = name + std::string(kExeExtension);
  const std::string old_name = name + std::string(kOldExtension);
  const fs::path exe_path = tools::ResolveDosPath(exe_name);

  const std::optional<tools::Bytes> packed = tools::ReadHostFile(exe_path);
  if (!packed) return Refuse("Erreur : fichier " + exe_name + " introuvable ou illisible.");
  const upackexe::Result result = upackexe::Unpack(*packed);
  if (result.failure != upackexe::Failure::kNone) {
    return Refuse("Erreur : " + exe_name + " : " + upackexe::FailureText(result.failure));
  }
  const upackexe::Unpacked& u = result.unpacked;
  const fs::path old_path = tools::ResolveDosPath(old_name);
  std::error_code ec;
  if (fs::exists(old_path, ec) || ec) {
    return Refuse("Erreur : " + old_name + " existe déjà, il serait écrasé.");
  }

  Say(exe_name + " : en-tête EXEPACK de " + std::to_string(u.vars_size) + " octets, " +
      std::to_string(u.relocations) + " relocations.");
  if (u.file_size > u.expected_size) {
    Say(upackexe::OverlayRow(u.file_size, u.expected_size));
    Say("Les données en fin de fichier (overlays internes) ne sont pas recopiées.");
  }

  const fs::path temp = tools::WriteTempBeside(exe_path, u.exe);
  if (temp.empty()) return Refuse("Erreur : écriture impossible dans le dossier de " + exe_name);
  if (!tools::RenameNoReplace(exe_path, old_path)) {
    fs::remove(temp, ec);
    return Refuse("Erreur : impossible de renommer " + exe_name + " en " + old_name + ".");
  }
  fs::rename(temp, exe_path, ec);
  if (ec) {
    tools::RenameNoReplace(old_path, exe_path);
    fs::remove(temp, ec);
    return Refuse("Erreur : impossible d'écrire le nouveau " + exe_name + ".");
  }
  Say(exe_name + " décompacté : " + std::to_string(u.exe.size()) +
      " octets (compacté : " + std::to_string(u.file_size) + " octets).");
  Say("Le programme compacté est conservé sous le nom " + old_name + ".");
  return kOk;
}

}  // namespace

int main(int argc, char** argv) {
  Say("UPACKEXE - décompactage des programmes EXEPACK");
  if (argc != 2) {
    Say("Usage : UPACKEXE NOM    (NOM sans extension : NOM.EXE est décompacté,");
    Say("        le programme compacté est conservé sous le nom NOM.OLD)");
    return kUsage;
  }
  return Run(argv[1]);
}
