// SPDX-License-Identifier: MIT
#include "frontend/file_argument.h"

#include <vector>

#include "dosname/letter_case.h"
#include "frontend/access.h"
#include "frontend/program_state.h"
#include "pc/dos/directory.h"
#include "pc/dropped_names.h"
#include "toolkit/files.h"

namespace packdesk {

namespace {

constexpr char kBlank = ' ';
constexpr char kDot = '.';
constexpr std::string_view kSeparators = "\\/";
constexpr std::string_view kComExtension = ".COM";
constexpr std::string_view kExeExtension = ".EXE";
constexpr std::string_view kWildcards = "*?";
// Every kind of entry a name can be found as, so that a directory or a hidden file of that
// name is found too.
constexpr int16_t kEveryEntry = pc::dos::kAttrReadOnly | pc::dos::kAttrHidden |
                                pc::dos::kAttrSystem | pc::dos::kAttrDirectory |
                                pc::dos::kAttrArchive;

bool IsSeparator(char c) {
  return kSeparators.find(c) != std::string_view::npos;
}

size_t LeafStart(const std::string& name) {
  size_t last = name.find_last_of(kSeparators);
  return last == std::string::npos ? 0 : last + 1;
}

// Where the final extension of the last component starts, npos when it has none. A dot that
// begins the component starts no extension.
size_t FinalExtension(const std::string& name) {
  size_t leaf = LeafStart(name);
  size_t dot = name.rfind(kDot);
  return dot == std::string::npos || dot <= leaf ? std::string::npos : dot;
}

// The words of the text, blanks between them.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  for (size_t at = 0; at < text.size();) {
    size_t start = text.find_first_not_of(kBlank, at);
    if (start == std::string::npos) break;
    at = text.find(kBlank, start);
    words.push_back(text.substr(start, at == std::string::npos ? at : at - start));
  }
  return words;
}

std::string WithoutRepeatedSeparators(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (IsSeparator(c) && !out.empty() && IsSeparator(out.back())) continue;
    out += c;
  }
  return out;
}

// The entries that answer to `name` in other letter cases (up to two), and whether one is
// spelt exactly so. A search for the name itself reports one entry at most, so the search is
// for the name with a wildcard for its last character, and what it finds is compared here.
struct Matches {
  std::vector<std::string> others;
  bool exact = false;
};

Matches FindMatches(const std::string& name) {
  Matches matches;
  const std::string leaf = name.substr(LeafStart(name));
  if (leaf.empty()) return matches;
  std::string spec = name.substr(0, name.size() - 1) + '?' + '\0';
  int16_t mode = kFindFirst;
  for (;;) {
    std::string found(kWholeFoundNameLength, kBlank);
    int16_t attributes = kEveryEntry;
    int16_t result = 0;
    FileFind(spec, attributes, found, mode, result);
    if (result != 0) break;
    mode = kFindNext;
    found.resize(found.find('\0'));
    if (found == leaf) {
      matches.exact = true;
      break;
    }
    if (!dosname::SameDosName(found, leaf)) continue;
    matches.others.push_back(found);
    if (matches.others.size() > 1) break;
  }
  return matches;
}

}  // namespace

void TakeFileArgument(const std::string& text) {
  std::vector<std::string> words = Words(text);
  FileName = words.empty() ? std::string() : WithoutRepeatedSeparators(words.front());
  if (words.size() > 1) {
    pc::NoteDroppedNames(words.front(), std::vector<std::string>(words.begin() + 1, words.end()),
                         pc::DroppedAdvice::kOneFileARun);
  }
  ComPosition = 0;
  size_t dot = FinalExtension(FileName);
  if (dot == std::string::npos) return;
  const std::string extension = dosname::AsciiUpperText(std::string_view(FileName).substr(dot));
  if (extension == kComExtension) {
    ComPosition = static_cast<int16_t>(dot + 1);
    return;
  }
  // An .EXE extension as typed is the first guess at the program file's own spelling.
  if (extension == kExeExtension) ExeExtension = FileName.substr(dot);
  FileName.erase(dot);
}

std::string DirectoryPart(const std::string& name) {
  return name.substr(0, LeafStart(name));
}

std::string Extension(std::string_view capitals) {
  bool letters = false;
  for (char c : ExeExtension) {
    if (dosname::AsciiLower(c) != c) return std::string(capitals);
    letters = letters || dosname::AsciiUpper(c) != c;
  }
  std::string out(capitals);
  if (letters) {
    for (char& c : out) c = dosname::AsciiLower(c);
  }
  return out;
}

Spelling SpellAsFound(std::string& name) {
  // A wildcard names no file of its own: it is never widened into one.
  if (name.find_first_of(kWildcards, LeafStart(name)) != std::string::npos) {
    return Spelling::kMissing;
  }
  Matches matches = FindMatches(name);
  if (matches.exact) return Spelling::kFound;
  if (matches.others.empty()) return Spelling::kMissing;
  if (matches.others.size() > 1) return Spelling::kAmbiguous;
  name = DirectoryPart(name) + matches.others.front();
  return Spelling::kFound;
}

void SpellProgramFile() {
  std::string name = FileName + ExeExtension;
  Spelling spelling = SpellAsFound(name);
  if (spelling == Spelling::kAmbiguous) RefuseAmbiguousName(name);
  if (spelling != Spelling::kFound) return;
  size_t dot = FinalExtension(name);
  if (dot == std::string::npos) return;
  FileName = name.substr(0, dot);
  ExeExtension = name.substr(dot);
}

}  // namespace packdesk
