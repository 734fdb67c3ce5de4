// UNLZEXE NAME.EXE TARGET.EXE: decompresses an LZEXE-compressed program.
#include <iostream>

#include "commands.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cout << "Usage: UNLZEXE NAME.EXE TARGET.EXE\n";
    return static_cast<int>(lzformat::ExitStatus::kFailed);
  }
  return static_cast<int>(lzformat::RunUnlzexe(argv[1], argv[2], std::cout));
}
