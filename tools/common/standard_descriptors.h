// SPDX-License-Identifier: MIT
// The standard descriptors of a tool that was started with one of them closed.
#pragma once

namespace tools {

// Holds each closed standard descriptor (input, output, error) with /dev/null opened for reading,
// before the tool opens anything: otherwise the first file it opened would take the number, and
// its rows would be written into that file (a program being written, say). A read then finds the
// end of the input, and a write fails as it would have on the closed descriptor, so that a tool
// whose results could not be written still says so in its exit status.
void HoldClosedStandardDescriptors();

}  // namespace tools
