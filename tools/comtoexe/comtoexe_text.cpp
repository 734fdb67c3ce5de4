// SPDX-License-Identifier: MIT
#include "tools/comtoexe/comtoexe_text.h"

#include "phrases/comtoexe.h"
#include "tools/comtoexe/convert.h"

namespace comtoexe::text {

namespace {

// Builds the French rows of COMTOEXE as strings without a line end, which tools::Say adds when it
// prints them. Names go in as the caller gave them, and sizes pass through Number as plain digits.
// No state is kept between calls.
std::string Number(uint64_t n) {
  return std::to_string(n);
}

}  // namespace

std::string Banner() {
  return "COMTOEXE - conversion d'un programme COM en programme EXE";
}

std::string Usage() {
  return "Usage : COMTOEXE NOM.COM NOM.EXE";
}

std::string TooLarge(std::string_view com_name, uint64_t size) {
  // The limit shown is the same kMaxComSize that the command and Convert check against, so the row
  // agrees with the refusal.
  return "Erreur : " + std::string(com_name) + " fait " + Number(size) +
         " octets, trop pour un programme COM (" + Number(kMaxComSize) + " au plus).";
}

// Covers a name that is not a regular file too, since every failure of SourceFile::Open ends in
// this row, without its cause.
std::string NotFound(std::string_view com_name) {
  return "Erreur : fichier " + std::string(com_name) + " introuvable ou illisible.";
}

std::string ReadFailed(std::string_view com_name) {
  return "Erreur : lecture de " + std::string(com_name) + " impossible.";
}

std::string FileHeading(std::string_view com_name) {
  return "Fichier " + std::string(com_name) + " :";
}

// This row does not name the file, so the command prints FileHeading before it.
std::string AlreadyExe() {
  return "Conversion refusée, ce fichier " + std::string(phrases::comtoexe::kAlreadyExe) + ".";
}

std::string SymbolicLink(std::string_view exe_name) {
  return "Erreur : " + std::string(exe_name) + " est un lien symbolique, il ne sera pas remplacé.";
}

std::string Taken(std::string_view exe_name) {
  return "Erreur : " + std::string(exe_name) + " existe déjà, il serait écrasé.";
}

std::string CreateFailed(std::string_view exe_name) {
  return "Erreur : impossible de créer " + std::string(exe_name) + ".";
}

std::string Converted(std::string_view com_name, uint64_t com_size, std::string_view exe_name,
                      uint64_t exe_size) {
  return std::string(com_name) + " (" + Number(com_size) + " octets) converti en " +
         std::string(exe_name) + " (" + Number(exe_size) + " octets).";
}

std::string OutOfMemory(std::string_view com_name) {
  return "Erreur : mémoire insuffisante pour " + std::string(com_name) + ".";
}

}  // namespace comtoexe::text
