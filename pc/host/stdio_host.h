// The host without a terminal: keys come from standard input byte by byte (Esc once it has
// ended), the screen lives in memory and is written to standard output as text at the end.
#pragma once

#include "pc/host/clock.h"
#include "pc/host/host.h"

namespace pc {

class StdioHost : public Host {
 public:
  uint32_t Ticks() override;
  std::optional<KeyStroke> NextKey(int wait_ms) override;
  void Sleep(int ms) override;
  bool Monochrome() override;
  bool TakeOver(std::string&) override {
    taken_over_ = true;
    return true;
  }
  void Present(const ScreenState&) override {}
  void ClearConsole() override {}
  void WriteConsole(std::string_view cp437) override;
  void Notice(std::string_view utf8) override;
  void Bell() override {}
  void Leave(const ScreenState& screen, bool taken_over) override;
  int StandardHandle(int dos_handle) override;

 private:
  bool input_ended_ = false;
  KeyCheckPacer key_checks_;
  bool taken_over_ = false;
};

}  // namespace pc
