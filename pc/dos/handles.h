// SPDX-License-Identifier: MIT
// The program's handle table as the DOS functions share it.
#pragma once

#include <cstdint>

#include "pc/dos/service.h"
#include "pc/dos/state.h"

namespace pc::dos {

// The open handle of that number, or none (free, reserved, out of range).
Handle* FindHandle(uint16_t handle);
// The host descriptor behind an open handle; -1 for the console.
int HostDescriptor(uint16_t handle, const Handle& h);
// What DOS does when a handle is closed, before the descriptor goes: the date and time set on
// it go into the directory, and a file written through it gets its archive bit.
Attempt FinishHandle(Handle& h, int fd);

}  // namespace pc::dos
