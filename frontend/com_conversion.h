// SPDX-License-Identifier: MIT
// The COM to EXE conversion through COMTOEXE, run before a COM file can be compressed.
#pragma once

namespace packdesk {

// Converts the COM file that FileName names into base name + ".EXE", dates the new file like the
// COM file, and returns with FileName set to the base name, ComMark set and the COM file's size
// text. Ends the program when the COM file cannot be reached or opened; hands over to the
// rename dialog when the converter says the file already is an EXE file.
void ComConversion();

}  // namespace packdesk
