// SPDX-License-Identifier: MIT
// The front end's use of the file services: a file opened for reading, closed again, and the date
// and time it carries. Names end with the zero byte that DOS expects.
#pragma once

#include <cstdint>
#include <string>

namespace packdesk {

// Opens the file for reading; result is 0 when it is open.
void OpenForReading(std::string& name, int16_t& handle, int16_t& result);
void CloseFile(int16_t& handle);

// Presets the saved time and date texts and reads the open file's time and date into them.
void ReadDateTime(int16_t& handle);

// Gives the file the saved time and date. False when the file cannot be opened; a date that
// cannot be set is not reported.
bool StampFile(const std::string& name);

}  // namespace packdesk
