// SPDX-License-Identifier: MIT
// DOS interrupt vector services (interrupt 21h, functions 25h and 35h), and the protocols of the
// break (23h) and critical-error (24h) handlers that programs install through them.
#pragma once

#include <cstdint>

#include "pc/hw/cpu.h"

namespace pc::dos {

void SetInterruptVector(uint8_t number, IsrPtr handler);  // 25h
IsrPtr GetInterruptVector(uint8_t number);                // 35h

// Critical-error handler (interrupt 24h): on entry AH bit 7 is clear for a disk error, AL holds
// the drive (0 = A), the low byte of DI the error code; it answers in AL.
inline constexpr uint8_t kCritIgnore = 0;
inline constexpr uint8_t kCritRetry = 1;
inline constexpr uint8_t kCritAbort = 2;
inline constexpr uint8_t kCritFail = 3;

// Critical-error codes (low byte of DI).
inline constexpr uint8_t kCritWriteProtect = 0x00;
inline constexpr uint8_t kCritUnknownUnit = 0x01;
inline constexpr uint8_t kCritNotReady = 0x02;
inline constexpr uint8_t kCritWriteFault = 0x0A;
inline constexpr uint8_t kCritReadFault = 0x0B;
inline constexpr uint8_t kCritGeneralFailure = 0x0C;

// Break handler (interrupt 23h): returning lets the program go on; the system's own ends it with
// exit code 255.

}  // namespace pc::dos
