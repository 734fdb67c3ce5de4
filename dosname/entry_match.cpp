// SPDX-License-Identifier: MIT
#include "dosname/entry_match.h"

#include "dosname/host_names.h"
#include "dosname/letter_case.h"

namespace dosname {

// Compares each host entry by its DOS name with the component; Offer and Consider both end in
// Take, which keeps the best entry so far whatever order a directory lists them in.
bool EntryMatch::Answers(std::string_view host_name) const {
  return SameDosName(DosName(host_name), component_);
}

void EntryMatch::Offer(std::string_view host_name) {
  Take(host_name, DosName(host_name) == component_);
}

void EntryMatch::Consider(std::string_view host_name) {
  std::string dos = DosName(host_name);
  if (SameDosName(dos, component_)) Take(host_name, dos == component_);
}

void EntryMatch::Take(std::string_view host_name, bool exact) {
  // An exact choice stays; an inexact one gives way to an exact one or to a smaller host name.
  if (chosen_ && (exact_ || (!exact && host_name >= *chosen_))) return;
  chosen_ = std::string(host_name);
  exact_ = exact;
}

}  // namespace dosname
