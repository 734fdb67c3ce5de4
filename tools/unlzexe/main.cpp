// UNLZEXE NAME.EXE TARGET.EXE: decompresses an LZEXE-compressed program.
// UNLZEXE --test FILE...: checks compressed programs, given as host paths, without writing.
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/lzformat/commands.h"

namespace {

constexpr std::string_view kTestOption = "--test";
constexpr std::string_view kEndOfOptions = "--";

}  // namespace

int main(int argc, char** argv) {
  bool test = false;
  std::vector<std::string> operands;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (options && arg == kEndOfOptions) {
      options = false;
    } else if (options && arg == kTestOption) {
      test = true;
    } else {
      operands.emplace_back(arg);
    }
  }
  if (test) {
    if (operands.empty()) {
      std::cout << "Usage: UNLZEXE --test FILE...\n";
      return static_cast<int>(lzformat::ExitStatus::kFailed);
    }
    return static_cast<int>(lzformat::RunUnlzexeTest(operands, std::cout));
  }
  if (operands.size() != 2) {
    std::cout << "Usage: UNLZEXE NAME.EXE TARGET.EXE\n";
    return static_cast<int>(lzformat::ExitStatus::kFailed);
  }
  return static_cast<int>(lzformat::RunUnlzexe(operands[0], operands[1], std::cout));
}
