// LZEXE NAME: compresses NAME.EXE in place.
#include <unistd.h>

#include <iostream>

#include "commands.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cout << "Usage : LZEXE NOM   (compacte NOM.EXE)\n";
    return static_cast<int>(lzformat::ExitStatus::kFailed);
  }
  const bool typed = isatty(STDIN_FILENO) != 0;
  return static_cast<int>(lzformat::RunLzexe(argv[1], std::cin, !typed, std::cout));
}
