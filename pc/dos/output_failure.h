// SPDX-License-Identifier: MIT
// A write to standard output that fails ends the program as a run-time error: its exit code
// names the error, and one line on standard error reports it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc::dos {

// Run-time error numbers: the write stopped short (a full disk), and the base that a critical
// error's number is added to.
inline constexpr uint8_t kRunTimeDiskFull = 101;
inline constexpr uint8_t kRunTimeCriticalBase = 150;

// The run-time error of a host error met while writing to standard output, as a write through
// DOS meets it: 101 for a full disk, 150 plus the critical error's number for an error that DOS
// reports as a critical error (which a program's handler fails), else the DOS error code.
uint8_t OutputRunTimeError(int host_error);

// The notice, without a line end: "PROGRAM: write error N on standard output".
std::string OutputFailureNotice(std::string_view program, uint8_t code);

}  // namespace pc::dos
