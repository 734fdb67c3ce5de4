// SPDX-License-Identifier: MIT
// The texts that UPACKEXE prints.
#include "tools/upackexe/upackexe_text.h"

#include "phrases/upackexe.h"
namespace upackexe {

std::string FailureText(Failure failure) {
  switch (failure) {
    case Failure::kNone:
      return "aucune.";
    case Failure::kTruncatedHeader:
      return "fichier trop court pour un en-tête EXE.";
    case Failure::kNotExe:
      return "ce n'est pas un fichier EXE.";
    case Failure::kBadHeader:
      return "en-tête EXE incohérent.";
    case Failure::kImagePastFile:
      return "fichier plus court que ne l'annonce son en-tête.";
    case Failure::kRelocationsPastFile:
      return "la table des relocations dépasse la fin du fichier.";
    case Failure::kNotExepack:
      return "ce fichier n'est pas compacté par EXEPACK.";
    case Failure::kVarsPastImage:
      return "les tailles EXEPACK dépassent la fin du programme.";
    case Failure::kNoMessage:
      return "message \"Packed file is corrupt\" absent, format inconnu.";
    case Failure::kBadSkipLength:
      return "longueur de saut EXEPACK invalide.";
    case Failure::kStreamPastData:
      return "données compactées tronquées.";
    case Failure::kStreamPastImage:
      return "données compactées qui débordent du programme.";
    case Failure::kBadCommand:
      return "données compactées corrompues (commande inconnue).";
    case Failure::kRelocTablePastEnd:
      return "la table des relocations EXEPACK ne se termine pas.";
    case Failure::kRelocationOutside:
      return "relocation EXEPACK hors du programme.";
  }
  return "erreur inconnue.";
}

std::string OverlayRow(uint32_t counted, uint32_t expected) {
  return "Ce fichier EXE fait " + std::to_string(counted) + " " +
         std::string(phrases::upackexe::kOverlayLine) + " " + std::to_string(expected) + " octets";
}

}  // namespace upackexe
