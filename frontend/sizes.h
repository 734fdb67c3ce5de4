// SPDX-License-Identifier: MIT
// File sizes for the summaries: measured through the file services, shown as plain digits.
#pragma once

#include <cstdint>
#include <string>

namespace packdesk {

// The size of a file (name without its zero byte), opened for reading and closed again; 0 when it
// cannot be opened.
int32_t MeasureFile(const std::string& name);

// The size's decimal digits, with a "-" in front when negative, without blanks.
std::string SizeText(int32_t size);

}  // namespace packdesk
