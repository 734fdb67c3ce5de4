// SPDX-License-Identifier: MIT
// Expected screens of the front end, built from its frame: the heading on row 1, the separator
// lines on rows 2 and 24, and between them what a test expects to see.
#pragma once

#include <string>

namespace e2e {

// A picture for ShowsRows from row 1 to row 24: the frame with `heading` on row 1 and `body`
// written over it from row `first` (3 to 23) on. `body` is written as a picture is (a first line
// end dropped, one line per row); rows it leaves out are blank. Throws std::invalid_argument
// when the body would reach the lower separator.
std::string FramedScreen(const std::string& heading, int first = 3, const std::string& body = "");

}  // namespace e2e
