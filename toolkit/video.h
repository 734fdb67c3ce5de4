// SPDX-License-Identifier: MIT
// Video output and screen reading: direct writes to and reads from text video memory, boxes,
// and window clearing through the BIOS. Rows and columns are 1-based.
#pragma once

#include <cstdint>
#include <string>

namespace packdesk {

void PrintAt(std::string& text, int16_t& page, int16_t& row, int16_t& column, int16_t& attribute);
void ReadScreen(std::string& destination, int16_t& page, int16_t& row, int16_t& column,
                int16_t& length);
void DrawBox(int16_t& fill, int16_t& style, int16_t& frame, int16_t& page, int16_t& top,
             int16_t& left, int16_t& bottom, int16_t& right);
void ClearWindow(int16_t& attribute, int16_t& top, int16_t& left, int16_t& bottom, int16_t& right);

// The video segment is found at the first screen access of a run and kept. A run on another
// machine finds it afresh by itself; a program's start-up calls this so that the next access
// finds it afresh in any case.
void ForgetVideoSegment();

}  // namespace packdesk
