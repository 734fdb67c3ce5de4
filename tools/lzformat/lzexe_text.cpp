// SPDX-License-Identifier: MIT
// French report rows of LZEXE.
#include "tools/lzformat/lzexe_text.h"

#include <vector>

#include "phrases/lzexe.h"
#include "tools/common/exe_header.h"

namespace lzformat::lzexe_text {
namespace {

// Builds the French screen rows as strings and leaves showing them to the caller. Widths are
// counted in characters instead of bytes, because an accented letter takes several UTF-8 bytes but
// one column. There are two ways to fit a row: the banner, not-found and done rows shorten the
// file name through FitName, while error texts go through Error, which wraps them so that no text
// is lost. ProblemText gives only the detail, without the error head. No state is kept between
// calls, so their order is free.
constexpr std::string_view kEllipsis = "...";
constexpr std::string_view kErrorHead = "Erreur : ";

// UTF-8 writes each byte after a character's first as 10xxxxxx, so the top two bits decide: of the
// bytes C3 A9 for é, only A9 matches.
bool IsContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// `name` cut from the left to `columns` columns, marked with an ellipsis.
std::string FitName(std::string_view name, size_t columns) {
  if (Columns(name) <= columns) return std::string(name);
  size_t start = name.size();
  size_t kept = 0;
  // Walks back from the end and counts a character only on reaching its first byte, so the cut
  // cannot fall inside one. With 10 columns, "abcdefghijkl" keeps 7 characters beside the ellipsis
  // and becomes "...fghijkl". The end is kept because that is where a path has its file name.
  while (start > 0 && kept + kEllipsis.size() < columns) {
    --start;
    if (!IsContinuationByte(name[start])) ++kept;
  }
  return std::string(kEllipsis) + std::string(name.substr(start));
}

// The byte length of the longest start of `text` that takes at most `columns` columns.
size_t FittingBytes(std::string_view text, size_t columns) {
  size_t taken = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsContinuationByte(text[i])) continue;
    // The count passes the limit on the first byte of the character that no longer fits, so i is a
    // clean cut: "été" in 1 column gives 2, the whole é.
    if (++taken > columns) return i;
  }
  return text.size();
}

// `text` cut into rows of at most `columns` columns, at the last blank that fits where there is
// one (the blank goes), else at the last character that fits.
std::vector<std::string_view> Wrapped(std::string_view text, size_t columns) {
  std::vector<std::string_view> rows;
  // `columns` must be at least 1: with 0 nothing would fit and `text` might never get shorter. A
  // text that is empty or already fits skips the loop and comes back as a single row.
  while (Columns(text) > columns) {
    const size_t fits = FittingBytes(text, columns);
    // Searches one byte beyond what fits, since a blank there is dropped and costs no column: "aaa
    // bbb" in 3 columns finds the blank at 3 and gives "aaa" and "bbb".
    const size_t blank = text.substr(0, fits + 1).rfind(' ');
    // A blank at position 0 is no use as a cut, as it would produce an empty row; the row is then
    // filled to the limit instead.
    const size_t cut = blank == std::string_view::npos || blank == 0 ? fits : blank;
    rows.push_back(text.substr(0, cut));
    text.remove_prefix(cut);
    if (text.starts_with(' ')) text.remove_prefix(1);
  }
  rows.push_back(text);
  return rows;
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
  // The head takes 27 columns, which leaves 53 for the name.
  return std::string(kHead) + FitName(name, kRowColumns - Columns(kHead));
}

std::string NotFound(std::string_view name) {
  // The phrase stops before its accented letter, which is added here. The head must be complete
  // before it is measured, so that the name gets exactly the columns left over.
  const std::string head = std::string(phrases::lzexe::kNotFound) + "é : ";
  return head + FitName(name, kRowColumns - Columns(head));
}

std::string NotExe() {
  return "Ce fichier " + std::string(phrases::lzexe::kNotExe);
}

std::string AlreadyCompressed(LzVersion version) {
  return "Ce fichier " + std::string(phrases::lzexe::kAlreadyCompressed) + " par LZEXE (" +
         (version == LzVersion::k090 ? "LZ09" : "LZ91") + ").";
}

std::string SizeDisagrees(uint64_t counted, uint64_t expected) {
  // The number of blanks between the two figures is part of the contract: seven words separate
  // them, which puts the second at token 12 when the first is token 5. Rewording must keep that
  // count.
  return std::string(phrases::lzexe::kOverlayLine) + " " + Number(counted) +
         " octets, mais l'en-tête n'en déclare que " + Number(expected);
}

std::string TrailerKept() {
  return "Les données en plus (overlays ?) resteront après l'image.";
}

std::string FileTruncated(uint64_t counted, uint64_t expected) {
  return "Fichier tronqué : " + Number(counted) + " octets, l'en-tête en annonce " +
         Number(expected) + ".";
}

std::string Exepack() {
  return "Ce fichier a été compacté " + std::string(phrases::lzexe::kExepack) + ".";
}

std::string Question() {
  return "Voulez-vous arrêter ? (O/N) ";
}

std::string Stopped() {
  return "Arrêt demandé : fichier inchangé.";
}

std::string Passage(uint64_t before, uint64_t after) {
  // The lone "à" is token 4 and keeps the second size at token 5.
  return std::string(phrases::lzexe::kSizeLine) + " " + Number(before) + " à " + Number(after) +
         " octets.";
}

std::string Gain(uint64_t before, uint64_t after) {
  // Signed, so that a file that grew shows a negative gain instead of a huge unsigned number: 300
  // to 400 gives -100 and -33%.
  const int64_t gain = static_cast<int64_t>(before) - static_cast<int64_t>(after);
  // Multiplies before dividing, as the quotient alone would be cut to 0 for nearly all gains. The
  // result is cut towards zero: 300 to 200 is 10000 / 300, shown as 33%. An empty original gives 0
  // instead of a division by zero.
  const int64_t percent = before == 0 ? 0 : gain * 100 / static_cast<int64_t>(before);
  return std::string(phrases::lzexe::kGainLine) + " " + std::to_string(gain) + " octets (" +
         std::to_string(percent) + "%)";
}

std::string NotWorthIt() {
  return "Compression pas " + std::string(phrases::lzexe::kNotWorthIt) + " : fichier inchangé.";
}

std::string Done(std::string_view name) {
  constexpr std::string_view kHead = "Fichier compacté : ";
  // Measured in columns, the head is 19 wide although its é makes it 20 bytes, so the name may
  // take 61.
  return std::string(kHead) + FitName(name, kRowColumns - Columns(kHead));
}

std::string Error(std::string_view detail) {
  const size_t indent = Columns(kErrorHead);
  std::string rows(kErrorHead);
  bool first = true;
  // The head is 9 columns wide, so each piece of the detail gets 71. Later rows start with 9
  // blanks in its place and so stay within 80 as well.
  for (const std::string_view row : Wrapped(detail, kRowColumns - indent)) {
    if (!first) rows += '\n' + std::string(indent, ' ');
    rows += row;
    first = false;
  }
  return rows;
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
    // Takes the problems that have no wording of their own here, such as kNotExe or kBadDistance.
    default:
      return "fichier illisible.";
  }
}

std::string Unproven(Difference difference) {
  std::string part;
  // Without a default, a compiler that warns about unhandled enumerators can point out a new
  // Difference that still needs a text.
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

std::string SymbolicLink(std::string_view name) {
  return Error(std::string(name) + " est un lien symbolique, fichier inchangé.");
}

// The phrase leads each of these errors, so that a long name cannot push it onto a row of its own.
std::string TooLarge(std::string_view name, uint64_t size) {
  return Error("fichier " + std::string(phrases::lzexe::kTooLarge) + " (" + Number(size) +
               " octets, " + Number(tools::kMaxProgramFileBytes) +
               " au plus) : " + std::string(name) + ", fichier inchangé.");
}

std::string OtherLinks(std::string_view name, uint64_t links) {
  return Error("fichier à " + Number(links) + " " + std::string(phrases::lzexe::kHardLinks) +
               " : " + std::string(name) + ", fichier inchangé.");
}

std::string ReadFailed(std::string_view cause) {
  return Error("lecture impossible, fichier inchangé (" + std::string(cause) + ")");
}

std::string WriteFailed(std::string_view cause) {
  return Error("écriture impossible, fichier inchangé (" + std::string(cause) + ")");
}

std::string OutOfMemory(std::string_view name) {
  return Error(std::string(phrases::lzexe::kOutOfMemory) + " pour " + std::string(name) +
               ", fichier inchangé.");
}

}  // namespace lzformat::lzexe_text
