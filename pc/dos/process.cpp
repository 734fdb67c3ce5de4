// SPDX-License-Identifier: MIT
#include "pc/dos/process.h"

#include "pc/dos/handles.h"
#include "pc/dos/service.h"
#include "pc/dos/state.h"
#include "pc/hw/cpu.h"
#include "pc/machine.h"

namespace pc::dos {

void Terminate(uint8_t code) {
  BeginCall();
  Machine::Current().Exit(code);
}

std::string_view CommandTail() {
  return Machine::Current().command_tail;
}

std::optional<std::string> Environment(std::string_view name) {
  auto& env = Machine::Current().environment;
  auto it = env.find(std::string(name));
  if (it == env.end()) return std::nullopt;
  return it->second;
}

void EndProgram() {
  Machine& m = Machine::Current();
  DosState& state = m.dos();
  // The program has ended: nobody is left to answer a critical error, so a handle that cannot
  // be finished is closed as it is.
  for (uint16_t i = 0; i < kMaxHandles; ++i) {
    Handle& h = state.handles[i];
    if (h.kind == HandleKind::kFree || h.kind == HandleKind::kReserved) continue;
    int fd = HostDescriptor(i, h);
    FinishHandle(h, fd);
    if (h.kind == HandleKind::kFile) hostfs::Close(fd);
    h = Handle{};
  }
  state.Reset();
  // DOS restores the break and critical-error vectors of the program's parent.
  m.set_vector(kIntBreak, nullptr);
  m.set_vector(kIntCriticalError, nullptr);
}

}  // namespace pc::dos
