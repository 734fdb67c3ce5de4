// SPDX-License-Identifier: MIT
// The host without a terminal: keys come from standard input byte by byte (Esc once it has
// ended), the screen lives in memory and is written to standard output as text at the end.
//
// Keys from a script are typed the way a person at the keyboard types them: only once the
// program sits waiting for one, polling again and again with nothing else in between. So a key
// meant for a question is neither wiped by keys the program places in the type-ahead buffer for
// a child, nor taken away by the single poll with which the program drops a left-over key.
//
// SIGINT is the Ctrl-C key (pc/host/interrupt_key.h) until the screen is taken over; then the
// keys come from the script alone, and a SIGINT ends the program.
#pragma once

#include "pc/host/clock.h"
#include "pc/host/host.h"
#include "pc/host/interrupt_key.h"

namespace pc {

class StdioHost : public Host {
 public:
  uint32_t Ticks() override;
  std::optional<KeyStroke> NextKey(int wait_ms) override;
  void Sleep(int ms) override;
  bool Monochrome() override;
  bool TakeOver(std::string&) override;
  void Present(const ScreenState&) override {}
  void ClearConsole() override {}
  void WriteConsole(std::string_view cp437) override;
  void Notice(std::string_view utf8) override;
  void Bell() override {}
  int Leave(const ScreenState& screen, bool taken_over) override;
  int StandardHandle(int dos_handle) override;

 private:
  bool input_ended_ = false;
  int idle_polls_ = 0;     // waiting polls in a row, with at most one other call between two
  int calls_between_ = 0;  // non-waiting key checks since the last waiting poll
  bool taken_over_ = false;
  InterruptsAsKey interrupts_;
};

}  // namespace pc
