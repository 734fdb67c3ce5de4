#include "pc/dos/process.h"

#include "pc/machine.h"

namespace pc::dos {

void Terminate(uint8_t code) { Machine::Current().Exit(code); }

std::string_view CommandTail() { return Machine::Current().command_tail; }

std::optional<std::string> Environment(std::string_view name) {
  auto& env = Machine::Current().environment;
  auto it = env.find(std::string(name));
  if (it == env.end()) return std::nullopt;
  return it->second;
}

void EndProgram() {}

}  // namespace pc::dos
