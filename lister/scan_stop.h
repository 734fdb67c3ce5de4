// SPDX-License-Identifier: MIT
// A host scan stopped from outside: SIGINT, SIGTERM or SIGHUP asks the scan to stop after the
// record it is on, so that what reaches standard output ends on a whole record. A write already
// under way finishes first (the handler restarts it). A second signal of the same kind ends the
// program at once, as the signal does by default.
#pragma once

namespace pakscan {

// Catches the signals, except those the program was started with ignored.
void CatchStopSignals();

// The signal that asked the scan to stop, or 0.
int StopSignal();

// Ends the program by the signal that stopped the scan, with its default action, so that the
// caller sees the program ended by it. Called only once StopSignal() is not 0.
[[noreturn]] void EndByStopSignal();

}  // namespace pakscan
