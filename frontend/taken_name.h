// SPDX-License-Identifier: MIT
// A name that a step of the run is about to give a file: when an entry already has it, in any
// letter case, that entry may be a file of the user's, which a rename or an outside program would
// then take or replace. The run ends before the outside program runs, with nothing changed.
#pragma once

#include <string>
#include <string_view>

namespace packdesk {

// Returns when `name` names no entry. Otherwise writes " NAME ALREADY EXISTS.  PROGRAM WAS NOT
// <not_done>. " on the error row and ends the run with kNotRun, no file dated.
void RefuseTakenName(const std::string& name, const std::string& program,
                     std::string_view not_done);

}  // namespace packdesk
