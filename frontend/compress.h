// SPDX-License-Identifier: MIT
// The compression workflow: the opening steps shared with decompression, the compressor run with
// its screen scan, and the size summary.
#pragma once

namespace packdesk {

// Cuts the extension off FileName, shows the usage screen when no name is left, paints the screen,
// checks the file, saves its date and time, and goes on to decompression (" /U") or compression.
// Never returns.
[[noreturn]] void OpeningSteps();

// Repaints the screen, runs "LZEXE " + file name with the keys already stuffed, scans what it left
// on the screen and shows the summary. Started again by the dialogs. Never returns.
[[noreturn]] void CompressionRun();

// Places "N" and Enter in the type-ahead buffer, the answer that makes a repeated compressor run
// go on at its question.
void StuffRepeatRunKeys();

}  // namespace packdesk
