// SPDX-License-Identifier: MIT
// The listing: the heading, and for each name the header test and its report line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pakscan {

// The heading text that ListOption calls for.
std::string HeadingText();

// Opens the named file of the file specification's directory for reading, or ends the run through
// FatalError when it is a directory or cannot be opened.
uint16_t OpenInputFile(std::string_view name);

// Reads the file's header and writes at most one line for it to `Out`.
void ReportFile(std::string_view name, uint16_t file, char option);

// Writes the heading when the list holds a name, then reports every name in list order, one
// file open at a time.
void ReportNames();

}  // namespace pakscan
