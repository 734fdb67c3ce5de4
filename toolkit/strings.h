// SPDX-License-Identifier: MIT
// Text helpers that work on PACKDESK's texts in place and never change their length.
#pragma once

#include <cstdint>
#include <string>

namespace packdesk {

void FormatLong(std::string& field, int32_t& value);
void TrimInPlace(std::string& text, int16_t& length);
void RotateLeft(std::string& text);
int16_t TextLength(std::string& text);

}  // namespace packdesk
