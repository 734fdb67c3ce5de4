// SPDX-License-Identifier: MIT
#include "frontend/taken_name.h"

#include "frontend/fitted_line.h"
#include "frontend/frame.h"
#include "toolkit/files.h"

namespace packdesk {

// Uses an attribute query as the test for an existing entry: a nonzero result returns to the
// caller with nothing written. Otherwise it prints one error line, fitted to the row width, and
// ends the run through ClosingWithoutRestore.
void RefuseTakenName(const std::string& name, const std::string& program,
                     std::string_view not_done) {
  std::string services_name = name + '\0';
  int16_t mode = kAttribRead;
  int16_t attributes = 0;
  int16_t result = 0;
  FileAttrib(services_name, mode, attributes, result);
  if (result != 0) return;
  // With not_done "COMPRESSED" this gives " WAS NOT COMPRESSED. ".
  const std::string ending = " WAS NOT " + std::string(not_done) + ". ";
  PrintError(
      FittedLine({{" "}, Name(name), {" ALREADY EXISTS.  "}, Name(program), {ending}}, kRowWidth));
  ClosingWithoutRestore(ExitStatus::kNotRun);
}

}  // namespace packdesk
