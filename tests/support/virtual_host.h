// SPDX-License-Identifier: MIT
// A host made of memory for in-process tests: a virtual screen, a scripted keyboard, a virtual
// clock, and captured console output, so that no test needs a terminal or real waiting.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <stdexcept>
#include <string>

#include "pc/host/host.h"

namespace pc::test {

class VirtualHost : public Host {
 public:
  // Thrown when a program waits for a key that the script never supplies.
  struct KeyStarved : std::runtime_error {
    KeyStarved() : std::runtime_error("the program waits for a key the test never types") {}
  };

  uint32_t Ticks() override;
  std::optional<KeyStroke> NextKey(int wait_ms) override;
  void Sleep(int ms) override;
  bool Monochrome() override { return monochrome; }
  bool TakeOver(std::string& why) override;
  void Present(const ScreenState&) override { ++presents; }
  void ClearConsole() override { ++console_clears; }
  void WriteConsole(std::string_view cp437) override { console += cp437; }
  void Notice(std::string_view utf8) override { notices += std::string(utf8) + "\n"; }
  void Bell() override { ++bells; }
  int Leave(const ScreenState&, bool) override {
    ++leaves;
    return 0;
  }
  int StandardHandle(int dos_handle) override;

  // Queues a key word with the shift flags it is typed with.
  void Press(uint16_t word, uint8_t shift = 0) { keys.push_back({word, shift}); }
  // Sets the clock to a time of day.
  void SetTime(int hours, int minutes, int seconds);
  // Moves the clock on by milliseconds, as waiting would.
  void Advance(int ms);

  bool monochrome = false;
  bool refuse_takeover = false;
  uint32_t ticks = 0;           // the virtual tick count, 0 to 1,573,039
  uint32_t ticks_per_read = 1;  // how far each clock read moves the clock on
  std::deque<KeyStroke> keys;
  std::map<int, int> standard_handles;  // DOS handle -> host descriptor; missing: the console

  std::string console;  // line output written while the screen was not taken over
  std::string notices;
  int bells = 0;
  int presents = 0;
  int console_clears = 0;
  int leaves = 0;
  bool taken_over = false;
  int64_t idle_limit_ms = 600'000;  // virtual waiting for keys before KeyStarved

 private:
  int64_t idle_ms_ = 0;
  int64_t pending_ms_ = 0;  // milliseconds not yet worth a whole tick
};

}  // namespace pc::test
