// SPDX-License-Identifier: MIT
// Keyboard, timing and video-mode services straight from the BIOS.
#pragma once

#include <cstdint>
#include <string>

namespace packdesk {

void StuffKeys(std::string& text);
void PollKey(int16_t& shift, int16_t& scan, int16_t& character);
void Pause(uint16_t& seconds);
void VideoMode(int16_t& mode);

}  // namespace packdesk
