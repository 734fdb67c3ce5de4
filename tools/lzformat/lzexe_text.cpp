// French report rows of LZEXE.
#include "tools/lzformat/lzexe_text.h"

namespace lzformat::lzexe_text {
namespace {

constexpr std::string_view kEllipsis = "...";

bool IsContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// `name` cut from the left to `columns` columns, marked with an ellipsis.
std::string FitName(std::string_view name, size_t columns) {
  if (Columns(name) <= columns) return std::string(name);
  size_t start = name.size();
  size_t kept = 0;
  while (start > 0 && kept + kEllipsis.size() < columns) {
    --start;
    if (!IsContinuationByte(name[start])) ++kept;
  }
  return std::string(kEllipsis) + std::string(name.substr(start));
}

// `text` clipped to one row.
std::string FitRow(std::string text) {
  size_t columns = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsContinuationByte(text[i])) continue;
    if (++columns > kRowColumns) return text.substr(0, i);
  }
  return text;
}

std::string Number(uint64_t n) {
  return std::to_string(n);
}

}  // namespace

size_t Columns(std::string_view row) {
  size_t n = 0;
  for (char c : row) n += IsContinuationByte(c) ? 0 : 1;
  return n;
}

std::string Banner(std::string_view name) {
  constexpr std::string_view kHead = "LZEXE 0.91 : compactage de ";
  return std::string(kHead) + FitName(name, kRowColumns - Columns(kHead));
}

std::string NotFound(std::string_view name) {
  constexpr std::string_view kHead = "Fichier non trouvé : ";
  return std::string(kHead) + FitName(name, kRowColumns - Columns(kHead));
}

std::string NotExe() {
  return "Ce fichier n'est pas un fichier .EXE.";
}

std::string AlreadyCompressed(LzVersion version) {
  return std::string("Ce fichier a déjà été compacté par LZEXE (") +
         (version == LzVersion::k090 ? "LZ09" : "LZ91") + ").";
}

std::string SizeDisagrees(uint64_t counted, uint64_t expected) {
  return "Sa taille est de " + Number(counted) + " octets, mais l'en-tête n'en déclare que " +
         Number(expected);
}

std::string TrailerKept() {
  return "Les données en plus (overlays ?) resteront après l'image.";
}

std::string FileTruncated(uint64_t counted, uint64_t expected) {
  return "Fichier tronqué : " + Number(counted) + " octets, l'en-tête en annonce " +
         Number(expected) + ".";
}

std::string Exepack() {
  return "Ce fichier a été compacté avec EXEPACK (c) Microsoft.";
}

std::string ExepackKept() {
  return "Fichier traité par EXEPACK : compactage tel quel.";
}

std::string Question() {
  return "Voulez-vous arrêter ? (O/N) ";
}

std::string Stopped() {
  return "Arrêt demandé : fichier inchangé.";
}

std::string Passage(uint64_t before, uint64_t after) {
  return "Passage de " + Number(before) + " à " + Number(after) + " octets.";
}

std::string Gain(uint64_t before, uint64_t after) {
  const int64_t gain = static_cast<int64_t>(before) - static_cast<int64_t>(after);
  const int64_t percent = before == 0 ? 0 : gain * 100 / static_cast<int64_t>(before);
  return "Gain: " + std::to_string(gain) + " octets (" + std::to_string(percent) + "%)";
}

std::string NotWorthIt() {
  return "Compression pas assez efficace : fichier inchangé.";
}

std::string Done(std::string_view name) {
  constexpr std::string_view kHead = "Fichier compacté : ";
  return std::string(kHead) + FitName(name, kRowColumns - Columns(kHead));
}

std::string Error(std::string_view detail) {
  return FitRow("Erreur : " + std::string(detail));
}

std::string ProblemText(Problem problem) {
  switch (problem) {
    case Problem::kHeaderTruncated:
      return "en-tête .EXE tronqué.";
    case Problem::kBadHeaderSizes:
      return "en-tête incohérent (tailles impossibles).";
    case Problem::kRelocsPastFile:
      return "la table des relocations dépasse la fin du fichier.";
    case Problem::kRelocOutsideImage:
      return "une relocation pointe hors de l'image.";
    case Problem::kRelocUnencodable:
      return "relocation à l'adresse 0 ou en double, impossible à coder.";
    case Problem::kTooLarge:
      return "programme trop grand pour ce format.";
    default:
      return "fichier illisible.";
  }
}

std::string Unproven(Difference difference) {
  std::string part;
  switch (difference) {
    case Difference::kUnreadable:
      part = "relecture impossible";
      break;
    case Difference::kDamaged:
      part = "fichier écrit illisible";
      break;
    case Difference::kImage:
      part = "image";
      break;
    case Difference::kRelocations:
      part = "relocations";
      break;
    case Difference::kEntry:
      part = "point d'entrée";
      break;
    case Difference::kStack:
      part = "pile";
      break;
    case Difference::kMemory:
      part = "mémoire demandée";
      break;
    case Difference::kTrailer:
      part = "données après l'image";
      break;
    case Difference::kNone:
      break;
  }
  return Error("vérification échouée (" + part + "), fichier inchangé.");
}

}  // namespace lzformat::lzexe_text
