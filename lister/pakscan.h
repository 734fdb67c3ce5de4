// PAKSCAN's run: start-up, command line, directory scan, report, end.
#pragma once

#include <cstdint>

namespace pakscan {

inline constexpr uint8_t kExitDone = 0;        // the listing finished
inline constexpr uint8_t kExitNoMemory = 203;  // no memory left for a name

void PakscanMain();

}  // namespace pakscan
