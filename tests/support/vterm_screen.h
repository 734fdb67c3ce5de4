// A terminal emulator in memory (libvterm) that the renderer's output is fed to, so that tests
// check what a terminal shows rather than which bytes were sent.
#pragma once

#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace pc::test {

class VtermScreen {
 public:
  VtermScreen(int rows, int columns);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void Feed(std::string_view bytes);

  // How a cell looks. Colours are palette numbers 0-15, or -1 for the terminal's default.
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

  int cursor_row() const;
  int cursor_col() const;
  bool cursor_visible() const { return cursor_visible_; }
  int cursor_shape() const { return cursor_shape_; }  // VTERM_PROP_CURSORSHAPE value
  bool cursor_blinks() const { return cursor_blink_; }
  bool alternate_screen_used() const { return altscreen_used_; }
  int bells() const { return bells_; }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
  int columns_;
  bool cursor_visible_ = true;
  int cursor_shape_ = 0;
  bool cursor_blink_ = false;
  bool altscreen_used_ = false;
  int bells_ = 0;
};

}  // namespace pc::test
