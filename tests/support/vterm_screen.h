// SPDX-License-Identifier: MIT
// A terminal emulator in memory (libvterm) that a terminal's bytes are fed to, the renderer's
// output or a program's on a pseudo-terminal, so that tests check what a terminal shows rather
// than which bytes were sent.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace testsupport {

class VtermScreen {
 public:
  VtermScreen(int rows, int columns);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void Feed(std::string_view bytes);
  // The terminal was resized, as a user drags its window: rows that no longer fit below the
  // cursor's go off the top, as on a terminal emulator.
  void Resize(int rows, int columns);
  // Where the terminal's answers to queries go (nowhere until this is called), as a terminal
  // would type them back.
  void OnAnswer(std::function<void(std::string_view)> answer);

  // How a cell looks. Colours are palette numbers (0-15 the sixteen ANSI colours), -1 for the
  // terminal's default, -2 for a colour given as RGB.
  struct Look {
    char32_t glyph = U' ';
    int fg = -1;
    int bg = -1;
    bool bold = false;
    bool underline = false;
    bool blink = false;
    bool reverse = false;
  };
  Look At(int row, int column) const;  // 0-based
  // A row's text as UTF-8, trailing blanks removed.
  std::string Row(int row) const;
  // The rows that scrolled off the top, oldest first, as Row gives them.
  const std::vector<std::string>& scrolled_off() const { return scrolled_off_; }

  int cursor_row() const;  // 0-based
  int cursor_col() const;
  bool cursor_visible() const { return cursor_visible_; }
  // Where the cursor stood the last time it was shown; -1 before that.
  int shown_cursor_row() const { return shown_row_; }
  int shown_cursor_col() const { return shown_col_; }
  int cursor_shape() const { return cursor_shape_; }  // VTERM_PROP_CURSORSHAPE value
  bool cursor_blinks() const { return cursor_blink_; }
  bool alternate_screen_used() const { return altscreen_used_; }
  int bells() const { return bells_; }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
  int columns_;
  std::function<void(std::string_view)> answer_;
  bool cursor_visible_ = true;
  int shown_row_ = -1;
  int shown_col_ = -1;
  int cursor_shape_ = 0;
  bool cursor_blink_ = false;
  bool altscreen_used_ = false;
  int bells_ = 0;
  std::vector<std::string> scrolled_off_;
};

}  // namespace testsupport
