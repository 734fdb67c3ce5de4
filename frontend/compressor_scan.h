// SPDX-License-Identifier: MIT
// The compressor screen scan: reads back what the compressor left on rows 1 to 20 and acts on
// the phrases it finds there.
#pragma once

namespace packdesk {

// Scans rows 1 to 20 top to bottom. Takes the size texts of "Passage de" and "Gain:" rows and sets
// FailureFlag on "assez efficace"; returns when no row ended the scan. A row saying the file is
// already compressed, not found or not an EXE file ends the program with a blinking message; a
// row about overlays or EXEPACK hands over to that dialog (while its check flag is set), which
// never comes back.
void CompressorScreenScan();

}  // namespace packdesk
