// SPDX-License-Identifier: MIT
#include "frontend/newparse.h"

#include "toolkit/strings.h"

namespace packdesk {

namespace {

// Turns the work text left by `times` characters; `turned` counts the single turns.
void Turn(std::string& work, size_t times, size_t& turned) {
  for (size_t i = 0; i < times; ++i) {
    RotateLeft(work);
    ++turned;
  }
}

}  // namespace

void NEWPARSE(std::string& delimiter, std::string& text, std::span<std::string> tokens,
              int16_t& maximum, int16_t& count) {
  count = 0;
  int16_t length = 0;
  TrimInPlace(text, length);
  if (length == 0) return;
  text.resize(static_cast<size_t>(length));
  if (delimiter.empty()) delimiter.assign(1, ' ');

  // The work text goes round once: each token and its delimiter move to the back as they are
  // taken, so the characters in front of the first delimiter are always the next token.
  std::string work = text + delimiter;
  const size_t full_turn = work.size();
  size_t turned = 0;
  const size_t last_slot = tokens.empty() ? 0 : tokens.size() - 1;
  while (static_cast<size_t>(count) < last_slot) {
    std::string token = work.substr(0, work.find(delimiter));
    ++count;
    tokens[static_cast<size_t>(count)] = token;
    Turn(work, token.size() + delimiter.size(), turned);
    while (turned < full_turn && work.starts_with(delimiter)) Turn(work, delimiter.size(), turned);
    if (turned >= full_turn || count == maximum) return;
  }
}

}  // namespace packdesk
