// LZEXE NAME: compresses NAME.EXE in place.
#include <termios.h>
#include <unistd.h>

#include <iostream>

#include "tools/lzformat/commands.h"

namespace {

// An answer shows as DOS's console input shows a key it hands over: the program echoes it,
// unless its input is a terminal that echoes what is typed itself.
bool InputEchoes() {
  termios modes{};
  return ::tcgetattr(STDIN_FILENO, &modes) == 0 && (modes.c_lflag & ECHO) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cout << "Usage : LZEXE NOM   (compacte NOM.EXE)\n";
    return static_cast<int>(lzformat::ExitStatus::kFailed);
  }
  return static_cast<int>(lzformat::RunLzexe(argv[1], std::cin, !InputEchoes(), std::cout));
}
