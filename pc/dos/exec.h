// DOS program execution (interrupt 21h, function 4B00h).
#pragma once

#include <cstdint>
#include <string_view>

#include "pc/dos/status.h"

namespace pc::dos {

inline constexpr size_t kMaxCommandTail = 126;  // PSP:81h holds 127 bytes, the last the CR

// Runs a program with a command tail (code page 437, without the closing CR) and waits for its
// end; exit_code receives its exit code.
Status Exec(std::string_view program, std::string_view tail, uint8_t& exit_code);

}  // namespace pc::dos
