// SPDX-License-Identifier: MIT
#include "tests/support/vterm_screen.h"

#include <vterm.h>

#include <utility>

#include "pc/host/cp437.h"

namespace testsupport {

namespace {

// Runs terminal output through libvterm and reports what the screen then shows. Feed and Resize
// drive the emulator, whose callbacks record cursor changes, bells and rows pushed off the top, or
// pass replies to answer_. At and Row read the cells from the emulator when asked. The callbacks
// reach the object through the pointer given at construction, so it must stay at one address while
// the emulator lives.
int ColorNumber(const VTermColor& color, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&color) : VTERM_COLOR_IS_DEFAULT_BG(&color)) {
    return -1;
  }
  if (VTERM_COLOR_IS_INDEXED(&color)) return color.indexed.idx;
  return -2;  // an RGB colour: the renderer never sends one
}

// The text of a row of cells, UTF-8, trailing blanks removed.
std::string RowText(const VTermScreenCell* cells, int columns) {
  std::string text;
  for (int c = 0; c < columns; ++c) {
    pc::AppendUtf8(text, cells[c].chars[0] == 0 ? U' ' : static_cast<char32_t>(cells[c].chars[0]));
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

VtermScreen::VtermScreen(int rows, int columns)
    : vt_(vterm_new(rows, columns)), screen_(vterm_obtain_screen(vt_)), columns_(columns) {
  vterm_set_utf8(vt_, 1);
  // Static because libvterm keeps the pointer rather than a copy. One table can serve every
  // instance, as the callbacks find their object through the user pointer.
  static VTermScreenCallbacks callbacks{};
  callbacks.settermprop = [](VTermProp prop, VTermValue* value, void* self) {
    auto* s = static_cast<VtermScreen*>(self);
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE:
        s->cursor_visible_ = value->boolean != 0;
        // The position is recorded at the moment of showing, so moves made afterwards, hidden or
        // visible, don't change it.
        if (s->cursor_visible_) {
          s->shown_row_ = s->cursor_row();
          s->shown_col_ = s->cursor_col();
        }
        break;
      case VTERM_PROP_CURSORSHAPE:
        s->cursor_shape_ = value->number;
        break;
      case VTERM_PROP_CURSORBLINK:
        s->cursor_blink_ = value->boolean != 0;
        break;
      case VTERM_PROP_ALTSCREEN:
        if (value->boolean) s->altscreen_used_ = true;
        break;
      default:
        break;
    }
    return 1;
  };
  callbacks.bell = [](void* self) {
    ++static_cast<VtermScreen*>(self)->bells_;
    return 1;
  };
  // The cells are libvterm's own buffer, reused for later rows, so the text is taken at once.
  callbacks.sb_pushline = [](int width, const VTermScreenCell* cells, void* self) {
    static_cast<VtermScreen*>(self)->scrolled_off_.push_back(RowText(cells, width));
    return 1;
  };
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_output_set_callback(
      vt_,
      [](const char* bytes, size_t length, void* self) {
        auto* s = static_cast<VtermScreen*>(self);
        if (s->answer_) s->answer_(std::string_view(bytes, length));
      },
      this);
  // Without this libvterm has no alternate buffer and turns down a switch to it, and
  // altscreen_used_ would stay false.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

VtermScreen::~VtermScreen() {
  vterm_free(vt_);
}

void VtermScreen::Feed(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

void VtermScreen::Resize(int rows, int columns) {
  vterm_set_size(vt_, rows, columns);
  vterm_screen_flush_damage(screen_);
  // Row reads this many cells, so it has to follow the emulator's width.
  columns_ = columns;
}

void VtermScreen::OnAnswer(std::function<void(std::string_view)> answer) {
  answer_ = std::move(answer);
}

VtermScreen::Look VtermScreen::At(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
  Look look;
  // A first character of 0 marks an empty cell and counts as a blank. Combining characters after
  // the first are left out.
  look.glyph = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
  look.fg = ColorNumber(cell.fg, true);
  look.bg = ColorNumber(cell.bg, false);
  look.bold = cell.attrs.bold != 0;
  look.underline = cell.attrs.underline != 0;
  look.blink = cell.attrs.blink != 0;
  look.reverse = cell.attrs.reverse != 0;
  return look;
}

std::string VtermScreen::Row(int row) const {
  std::string text;
  for (int c = 0; c < columns_; ++c) pc::AppendUtf8(text, At(row, c).glyph);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

int VtermScreen::cursor_row() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row;
}

int VtermScreen::cursor_col() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col;
}

}  // namespace testsupport
