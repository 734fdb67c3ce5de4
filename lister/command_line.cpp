// SPDX-License-Identifier: MIT
#include "lister/command_line.h"

#include "dosname/letter_case.h"
#include "lister/full_path.h"
#include "lister/listing_state.h"
#include "lister/text.h"
#include "lister/usage.h"
#include "pc/dos/process.h"
#include "pc/dropped_names.h"

namespace pakscan {

namespace {

// Turns the DOS command tail into the settings that steer the listing. ParseCommandLine has the
// tail split into words, sorts them into options and file specifications, and completes the last
// specification with its defaults. SpecDir is derived at the very end because it depends on the
// final FileSpec.
constexpr char kSwitch = '/';  // DOS's switch character
constexpr std::string_view kDefaultSpec = "*.EXE";
constexpr std::string_view kExeExtension = ".EXE";

bool IsOption(std::string_view parameter) {
  // A host path begins with the switch character too; a further separator tells it apart.
  return !parameter.empty() && parameter[0] == kSwitch &&
         parameter.find_first_of("/\\", 1) == std::string_view::npos;
}

}  // namespace

std::vector<std::string> SplitParameters(std::string_view tail) {
  std::vector<std::string> parameters;
  size_t i = 0;
  // The casts to unsigned keep bytes from 0x80 up inside words; as signed chars they would be
  // negative and split them.
  while (i < tail.size()) {
    while (i < tail.size() && static_cast<uint8_t>(tail[i]) <= ' ') ++i;
    size_t start = i;
    while (i < tail.size() && static_cast<uint8_t>(tail[i]) > ' ') ++i;
    if (i > start) parameters.emplace_back(tail.substr(start, i - start));
  }
  return parameters;
}

void ParseCommandLine() {
  ListOption = 'A';
  FileSpec.clear();
  std::vector<std::string> parameters = SplitParameters(pc::dos::CommandTail());
  if (!parameters.empty() && (parameters[0] == "/?" || parameters[0] == "?")) ShowUsage();
  std::vector<std::string> specifications;
  for (const std::string& parameter : parameters) {
    std::string upper = dosname::AsciiUpperText(parameter);
    if (IsOption(upper)) {
      // Just the letter after the slash is looked at, so /cx counts as C; a lone / gives '\0' and
      // leads to the usage text.
      char letter = upper.size() > 1 ? upper[1] : '\0';
      if (letter != 'A' && letter != 'C' && letter != 'U') ShowUsage();
      ListOption = letter;
    } else {
      FileSpec = upper.substr(0, kMaxText);
      specifications.push_back(parameter);
    }
  }
  // The last file specification counts; a shell that expanded a wildcard gave several.
  if (specifications.size() > 1) {
    std::string used = specifications.back();
    specifications.pop_back();
    pc::NoteDroppedNames(used, specifications);
  }
  if (FileSpec.empty()) FileSpec = kDefaultSpec;
  // GAME becomes GAME.EXE, while the default *.EXE stays as it is.
  if (FileSpec.find(kExeExtension) == std::string::npos) {
    FileSpec = Concat({FileSpec, kExeExtension});
  }
  SpecDir = DirectoryPart(FullPath(FileSpec)).substr(0, kMaxSpecDir);
}

}  // namespace pakscan
