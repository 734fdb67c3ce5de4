// PAKSCAN's run: start-up, command line, directory scan, report, end.
#pragma once

#include <cstdint>

namespace pakscan {

inline constexpr uint8_t kExitDone = 0;  // the listing finished

void PakscanMain();

}  // namespace pakscan
