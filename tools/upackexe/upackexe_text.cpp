// SPDX-License-Identifier: MIT
// The texts that UPACKEXE prints.
#include "tools/upackexe/upackexe_text.h"

#include "phrases/upackexe.h"
#include "tools/common/exe_header.h"

namespace upackexe {

// Builds the French rows as strings and prints nothing itself; the callers decide when a row goes
// out and which status goes with it. FailureText is shared: the batch mode uses it alone as a
// file's reason, and Refusal puts the program's name before it for a run on a DOS name. The
// functions in `text` serve that second kind of run, and several form sequences, such as
// ReplaceFailed followed by PackedUnchanged. Rows come without a final newline.
std::string FailureText(Failure failure) {
  switch (failure) {
    case Failure::kNone:
      // Both callers test for kNone before asking for a text, so this case just completes the
      // switch.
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
  // Reached by a value that no case names. As the switch has no default label, a compiler that
  // warns about unhandled enumerators can point out a failure added without a text.
  return "erreur inconnue.";
}

// The wording is bound by token positions. "Ce fichier EXE fait" is four words, which makes the
// counted size token 5; the shared phrase therefore has to be five words, tokens 6 to 10, for the
// expected size to be token 11. Rewording either part moves the numbers for a program that reads
// the row.
std::string OverlayRow(uint32_t counted, uint32_t expected) {
  return "Ce fichier EXE fait " + std::to_string(counted) + " " +
         std::string(phrases::upackexe::kOverlayLine) + " " + std::to_string(expected) + " octets";
}

namespace text {

namespace {

// Makes a string of the view, because a string_view cannot be joined to a literal or a string with
// + in the language versions up to C++23.
std::string Name(std::string_view name) {
  return std::string(name);
}

std::string Number(uint64_t n) {
  return std::to_string(n);
}

}  // namespace

std::string Banner() {
  return "UPACKEXE - décompactage des programmes EXEPACK";
}

// One string with a newline inside. The eight blanks of the second row match the width of "Usage :
// ", so its text starts under UPACKEXE.
std::string Usage() {
  return "Usage : UPACKEXE NOM    (NOM sans extension : NOM.EXE est décompacté,\n"
         "        le programme compacté est conservé sous le nom NOM.OLD)";
}

std::string SymbolicLink(std::string_view exe_name) {
  return "Erreur : " + Name(exe_name) + " est un lien symbolique, il ne sera pas remplacé.";
}

// Covers every failure to open the file, whatever the cause, hence the wording that it is missing
// or unreadable.
std::string NotFound(std::string_view exe_name) {
  return "Erreur : fichier " + Name(exe_name) + " introuvable ou illisible.";
}

// Takes 64 bits because the size is that of a host file which has just failed the limit and may be
// far larger than a DOS program.
std::string TooLarge(std::string_view exe_name, uint64_t size) {
  return "Erreur : " + Name(exe_name) + " fait " + Number(size) +
         " octets, plus qu'aucun programme DOS (" + Number(tools::kMaxProgramFileBytes) +
         " au plus).";
}

// The number shown includes the name itself: a file with one other hard link is reported with 2.
std::string OtherLinks(std::string_view exe_name, uint64_t links) {
  return "Erreur : " + Name(exe_name) + " a " + Number(links) +
         " liens physiques, il ne sera pas remplacé.";
}

std::string ReadFailed(std::string_view exe_name) {
  return "Erreur : lecture de " + Name(exe_name) + " impossible.";
}

// The full stop comes from FailureText: GAME.EXE with kNotExe gives "Erreur : GAME.EXE : ce n'est
// pas un fichier EXE."
std::string Refusal(std::string_view exe_name, Failure failure) {
  return "Erreur : " + Name(exe_name) + " : " + FailureText(failure);
}

std::string Taken(std::string_view old_name) {
  return "Erreur : " + Name(old_name) + " existe déjà, il serait écrasé.";
}

std::string HeaderReport(std::string_view exe_name, uint32_t vars_size, uint32_t relocations) {
  return Name(exe_name) + " : en-tête EXEPACK de " + Number(vars_size) + " octets, " +
         Number(relocations) + " relocations.";
}

std::string OverlaysNotCopied() {
  return "Les données en fin de fichier (overlays internes) ne sont pas recopiées.";
}

// Names the program's directory as the place of the failure, since what could not be written is a
// temporary file and not the program itself.
std::string WriteFailed(std::string_view exe_name) {
  return "Erreur : écriture impossible dans le dossier de " + Name(exe_name) + ".";
}

std::string KeepFailed(std::string_view exe_name, std::string_view old_name) {
  return "Erreur : impossible de conserver " + Name(exe_name) + " sous le nom " + Name(old_name) +
         ".";
}

// Opens a sequence: the cause follows, then PackedUnchanged if the backup could be removed, or
// else RemoveFailed, its cause and PackedUnderBoth.
std::string ReplaceFailed(std::string_view exe_name) {
  return "Erreur : impossible d'écrire le nouveau " + Name(exe_name) + ".";
}

std::string RemoveFailed(std::string_view old_name) {
  return "Erreur : impossible de retirer " + Name(old_name) + ".";
}

// Tells the user that both names hold the packed program, so the .OLD file can be deleted by hand
// before another try.
std::string PackedUnderBoth(std::string_view exe_name, std::string_view old_name) {
  return "Le programme compacté est inchangé sous le nom " + Name(exe_name) +
         ", et aussi sous le nom " + Name(old_name) + ".";
}

std::string PackedUnchanged(std::string_view exe_name) {
  return "Le programme compacté est inchangé sous le nom " + Name(exe_name) + ".";
}

// The packed size is that of the file, counting data behind the image, so the two numbers do not
// compare the images alone when such data was left out.
std::string Unpacked(std::string_view exe_name, uint64_t size, uint64_t packed_size) {
  return Name(exe_name) + " décompacté : " + Number(size) +
         " octets (compacté : " + Number(packed_size) + " octets).";
}

std::string KeptAs(std::string_view old_name) {
  return "Le programme compacté est conservé sous le nom " + Name(old_name) + ".";
}

// Gets the name as it was given, perhaps without .EXE, because the full name exists only inside
// the run that was cut short.
std::string OutOfMemory(std::string_view name) {
  return "Erreur : mémoire insuffisante pour " + Name(name) + ".";
}

}  // namespace text

}  // namespace upackexe
