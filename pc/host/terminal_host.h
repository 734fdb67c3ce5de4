// SPDX-License-Identifier: MIT
// The host on the controlling terminal: the emulated screen drawn at the terminal's top-left, the
// keyboard read in raw mode, the bell rung there. The terminal needs 80 columns and 24 rows; on
// 24 rows row 25 (the title line) is not drawn, and a resize is followed. Whatever way the
// program ends (normal end, error, SIGTERM, SIGHUP, SIGINT) the terminal gets its modes back,
// the cursor stands where the emulated cursor stands, and what was painted stays on the main
// screen.
#pragma once

#include <memory>

#include "pc/host/clock.h"
#include "pc/host/host.h"
#include "pc/host/keymap.h"
#include "pc/host/renderer.h"

namespace pc {

class TerminalHost : public Host {
 public:
  // The host on the process's controlling terminal, or null when it has none or when its
  // terminfo entry (for TERM) is missing or cannot address the cursor. Monochrome when the entry
  // has fewer than eight colours or the user asked for none (NO_COLOR).
  static std::unique_ptr<TerminalHost> Open();
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  uint32_t Ticks() override;
  std::optional<KeyStroke> NextKey(int wait_ms) override;
  void Sleep(int ms) override;
  bool Monochrome() override { return monochrome_; }
  bool TakeOver(std::string& why) override;
  void Present(const ScreenState& screen) override;
  void ClearConsole() override;
  void WriteConsole(std::string_view cp437) override;
  void Notice(std::string_view utf8) override;
  void Bell() override;
  int Leave(const ScreenState& screen, bool taken_over) override;
  int StandardHandle(int dos_handle) override;
  int ChildInput() override;

 private:
  TerminalHost(int fd, bool monochrome);
  // Keys one by one and unechoed, Ctrl-C a key like any other; output processing stays on.
  void EnterRawMode();
  // Reads what the terminal has sent within wait_ms into the decoder; false when nothing came.
  bool ReadInput(int wait_ms);
  // Writes to the terminal with the restoring signals held off, and records what restores it.
  void Write(std::string_view bytes, const std::string* restore = nullptr);

  int fd_;
  bool monochrome_;
  bool taken_over_ = false;
  bool left_ = false;
  bool input_ended_ = false;
  KeyCheckPacer key_checks_;
  bool output_failed_ = false;
  Renderer renderer_;
  KeyDecoder decoder_;
};

}  // namespace pc
