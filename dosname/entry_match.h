// SPDX-License-Identifier: MIT
// Which host entry a DOS name component names. An entry answers to the component when its DOS
// name (dosname/host_names.h) equals it without regard to case. Among several, the one whose DOS
// name is the component byte for byte is chosen, else the first in byte order of the host names.
// Callers try the exact spelling, HostName(component), with one host call first and offer the
// entries of the directory only when it is not there.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dosname {

class EntryMatch {
 public:
  explicit EntryMatch(std::string_view component) : component_(component) {}

  bool Answers(std::string_view host_name) const;
  // Takes an entry that answers into account.
  void Offer(std::string_view host_name);
  // Takes an entry into account if it answers.
  void Consider(std::string_view host_name);

  // The host name of the entry chosen so far.
  const std::optional<std::string>& chosen() const { return chosen_; }

 private:
  void Take(std::string_view host_name, bool exact);

  std::string component_;
  std::optional<std::string> chosen_;
  bool exact_ = false;
};

}  // namespace dosname
