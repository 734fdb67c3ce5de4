// Rows on standard output.
#include "tool_rows.h"

#include <cstdio>
#include <string>

namespace tools {

void Say(std::string_view row) {
  std::fwrite(row.data(), 1, row.size(), stdout);
  std::fputc('\n', stdout);
}

int Refuse(std::string_view row) {
  Say(row);
  Say("Aucun fichier n'a été modifié.");
  return kFailed;
}

int Refuse(std::string_view row, const FileError& cause) {
  Say(row);
  return Refuse("(" + cause.Text() + ")");
}

}  // namespace tools
