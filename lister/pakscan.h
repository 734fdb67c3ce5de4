// SPDX-License-Identifier: MIT
// PAKSCAN's run: start-up, command line, directory scan, report, end.
#pragma once

#include <cstdint>

namespace pakscan {

void PakscanMain();

}  // namespace pakscan
