// SPDX-License-Identifier: MIT
#include "frontend/console.h"

#include <span>

#include "pc/dos/files.h"

namespace packdesk {

void ConsoleLine(const std::string& text) {
  // Text and line end are joined first so that one write carries both; an empty text gives a blank
  // line.
  std::string line = text + "\r\n";
  uint16_t written = 0;
  pc::dos::Write(pc::dos::kStdOut,
                 std::span(reinterpret_cast<const uint8_t*>(line.data()), line.size()), written);
}

}  // namespace packdesk
