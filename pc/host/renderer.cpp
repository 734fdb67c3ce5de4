// SPDX-License-Identifier: MIT
#include "pc/host/renderer.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "pc/host/cp437.h"

namespace pc {

namespace {

constexpr uint8_t kAnsiColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // PC colour number -> ANSI colour
constexpr int kCellLinesColor = 8;                           // scan lines of a character cell
constexpr int kCellLinesMono = 14;
constexpr int kMaxGapRewrite = 8;  // unchanged cells worth rewriting instead of moving over

bool IsBlank(char32_t glyph) {
  return glyph == U' ' || glyph == U'\u00A0';
}

// On a monochrome adapter black on black shows nothing at all.
bool Invisible(uint8_t attribute, bool monochrome) {
  return monochrome && (attribute & 0x77) == 0;
}

// The glyph and the look of the screen's cell i.
char32_t GlyphAt(const ScreenState& screen, int i) {
  uint8_t ch = screen.cells[static_cast<size_t>(i) * 2];
  uint8_t attr = screen.cells[static_cast<size_t>(i) * 2 + 1];
  return Invisible(attr, screen.monochrome) ? U' ' : Cp437Glyph(ch);
}
CellStyle StyleAt(const ScreenState& screen, int i) {
  return StyleFor(screen.cells[static_cast<size_t>(i) * 2 + 1], screen.monochrome);
}

// What of a style shows on a blank: the background, and underline and reverse video.
bool BlankLooksSame(const CellStyle& a, const CellStyle& b) {
  return a.bg == b.bg && a.underline == b.underline && a.reverse == b.reverse &&
         (!a.reverse || a.fg == b.fg);
}

// The style to draw a blank in: the current one where the difference does not show.
CellStyle BlankStyle(const CellStyle& wanted, const CellStyle& current) {
  CellStyle s = current;
  s.bg = wanted.bg;
  s.underline = wanted.underline;
  s.reverse = wanted.reverse;
  if (wanted.reverse) s.fg = wanted.fg;
  return s;
}

std::string Csi(int n, char final) {
  std::string s = "\x1b[";
  if (n != 1) s += std::to_string(n);
  s += final;
  return s;
}

// Absolute cursor position, 0-based in, 1-based out, parameters left out where they are 1.
std::string Cup(int row, int col) {
  if (col == 0) return row == 0 ? "\x1b[H" : "\x1b[" + std::to_string(row + 1) + "H";
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
}

void AddColor(std::vector<int>& params, int8_t color, int base, int bright_base) {
  if (color == CellStyle::kDefault) {
    params.push_back(base + 9);
  } else if (color < 8) {
    params.push_back(base + kAnsiColor[color]);
  } else {
    params.push_back(bright_base + kAnsiColor[color - 8]);
  }
}

// SGR parameters that set every part of a style after a reset.
std::vector<int> FullParams(const CellStyle& s) {
  std::vector<int> p{0};
  if (s.bold) p.push_back(1);
  if (s.underline) p.push_back(4);
  if (s.blink) p.push_back(5);
  if (s.reverse) p.push_back(7);
  if (s.fg != CellStyle::kDefault) AddColor(p, s.fg, 30, 90);
  if (s.bg != CellStyle::kDefault) AddColor(p, s.bg, 40, 100);
  return p;
}

std::vector<int> ChangeParams(const CellStyle& from, const CellStyle& to) {
  std::vector<int> p;
  if (from.bold != to.bold) p.push_back(to.bold ? 1 : 22);
  if (from.underline != to.underline) p.push_back(to.underline ? 4 : 24);
  if (from.blink != to.blink) p.push_back(to.blink ? 5 : 25);
  if (from.reverse != to.reverse) p.push_back(to.reverse ? 7 : 27);
  if (from.fg != to.fg) AddColor(p, to.fg, 30, 90);
  if (from.bg != to.bg) AddColor(p, to.bg, 40, 100);
  return p;
}

std::string Sgr(const std::vector<int>& params) {
  if (params.empty()) return {};
  std::string s = "\x1b[";
  for (size_t i = 0; i < params.size(); ++i) {
    if (i) s += ';';
    s += std::to_string(params[i]);
  }
  return s + "m";
}

}  // namespace

CellStyle StyleFor(uint8_t attribute, bool monochrome) {
  CellStyle s;
  s.blink = (attribute & 0x80) != 0;
  int fg = attribute & 0x07, bg = (attribute >> 4) & 0x07;
  bool intense = (attribute & 0x08) != 0;
  if (!monochrome) {
    s.fg = static_cast<int8_t>(attribute & 0x0F);
    s.bg = static_cast<int8_t>(bg);
    return s;
  }
  if (fg == 0 && bg == 0) {
    s.blink = false;  // nothing shows, not even blinking
  } else if (fg == 0 && bg == 7) {
    s.reverse = true;
  } else {
    s.bold = intense;
    s.underline = fg == 1;
  }
  return s;
}

void Renderer::SetTerminalRows(int rows) {
  int drawn = std::clamp(rows, 1, kRows);
  if (drawn == rows_) return;
  rows_ = drawn;
  valid_ = false;
}

std::string Renderer::Frame(const ScreenState& screen) {
  std::string prefix;
  if (!valid_) {
    prefix = "\x1b[0m\x1b[H\x1b[2J";
    bool shape_sent = state_.shape_sent;
    state_ = State{};
    state_.position_known = true;
    state_.style_known = true;
    state_.shape_sent = shape_sent;
    shown_.fill(Cell{U' ', CellStyle{}});
    valid_ = true;
  }
  State direct_state = state_;
  auto direct_shown = shown_;
  std::string direct;
  Draw(screen, direct_state, direct_shown, false, direct);

  bool can_save = state_.position_known && state_.visible == 1 && state_.row == screen.cursor_row &&
                  state_.col == screen.cursor_col;
  if (can_save && !direct.empty()) {
    State saved_state = state_;
    auto saved_shown = shown_;
    std::string saved;
    Draw(screen, saved_state, saved_shown, true, saved);
    if (saved.size() < direct.size()) {
      state_ = saved_state;
      shown_ = saved_shown;
      return prefix + saved;
    }
  }
  state_ = direct_state;
  shown_ = direct_shown;
  return prefix + direct;
}

// One drawing of a frame: from the terminal's state and what it shows, the bytes for the cells
// that changed, each reached by the cheapest cursor move, and then the cursor.
class Renderer::Pass {
 public:
  Pass(const ScreenState& screen, int rows, State& state, std::array<Cell, kRows * kColumns>& shown,
       std::string& out)
      : screen_(screen), rows_(rows), st_(state), shown_(shown), out_(out) {}

  // Draws every cell of the rows drawn that does not look as the terminal shows it.
  void DrawChangedCells() {
    for (int row = 0; row < rows_; ++row) {
      for (int col = 0; col < kColumns; ++col) {
        int i = row * kColumns + col;
        char32_t glyph = GlyphAt(screen_, i);
        CellStyle style = StyleAt(screen_, i);
        if (LooksSame(shown_[i], glyph, style)) continue;
        MoveTo(row, col);
        DrawCell(i, glyph, DrawStyle(glyph, style));
        st_.col = col + 1;  // behind the last column: the terminal may hold it at the margin
      }
    }
  }

  // Puts the emulated cursor on the terminal: its place and shape when it shows, and whether it
  // shows. A cursor on a row not drawn does not show.
  void ShowCursor() {
    bool visible = screen_.cursor_visible && screen_.cursor_row >= 0 &&
                   screen_.cursor_row < rows_ && screen_.cursor_col >= 0 &&
                   screen_.cursor_col < kColumns && screen_.cursor_start <= screen_.cursor_end;
    if (visible) {
      MoveTo(screen_.cursor_row, screen_.cursor_col);
      SetCursorShape();
    }
    if (st_.visible != (visible ? 1 : 0)) {
      out_ += visible ? "\x1b[?25h" : "\x1b[?25l";
      st_.visible = visible ? 1 : 0;
    }
  }

 private:
  // A way from the column the cursor is at to another one in the same row.
  struct Move {
    std::string bytes;
    bool rewrites = false;  // the bytes rewrite the unchanged cells on the way
  };

  static bool LooksSame(const Cell& cell, char32_t glyph, const CellStyle& style) {
    if (cell.glyph != glyph) return false;
    return IsBlank(glyph) ? BlankLooksSame(cell.style, style) : cell.style == style;
  }

  // The style a cell is drawn in, given what is set now.
  CellStyle DrawStyle(char32_t glyph, const CellStyle& style) const {
    return IsBlank(glyph) && st_.style_known ? BlankStyle(style, st_.style) : style;
  }

  // The cheaper of the absolute and the relative move to the column.
  Move ColumnMove(int to) const {
    Move best{to == 0 ? "\r" : Csi(to + 1, 'G')};
    if (st_.col >= kColumns) return best;  // the column is not known exactly: absolute moves
    std::string rel = to == st_.col - 1 ? "\b"
                      : to > st_.col    ? Csi(to - st_.col, 'C')
                                        : Csi(st_.col - to, 'D');
    if (rel.size() < best.bytes.size()) best = {rel};
    return best;
  }

  // The unchanged cells of the row from the cursor up to the column, written again in the style
  // set now; none when a cell there would need another style or the gap is too wide.
  std::optional<std::string> GapRewrite(int row, int to) const {
    if (to < st_.col || to - st_.col > kMaxGapRewrite || !st_.style_known) return std::nullopt;
    std::string fill;
    for (int c = st_.col; c < to; ++c) {
      int i = row * kColumns + c;
      char32_t glyph = GlyphAt(screen_, i);
      if (DrawStyle(glyph, StyleAt(screen_, i)) != st_.style) return std::nullopt;
      AppendUtf8(fill, glyph);
    }
    return fill;
  }

  // The cheapest way to the column in the cursor's own row, rewriting the gap where that is
  // shorter than moving over it.
  Move SameRowMove(int row, int to) const {
    if (st_.col == to) return Move{};
    Move best = ColumnMove(to);
    if (st_.col >= kColumns) return best;
    std::optional<std::string> fill = GapRewrite(row, to);
    if (fill && fill->size() < best.bytes.size()) best = {*fill, true};
    return best;
  }

  // The cheapest way to a cell in another row: up or down and then along, or a line end.
  Move OtherRowMove(int row, int col) const {
    std::string vertical = row > st_.row ? Csi(row - st_.row, 'B') : Csi(st_.row - row, 'A');
    std::string both = vertical + (st_.col == col ? std::string() : ColumnMove(col).bytes);
    if (row == st_.row + 1 && col == 0 && std::min(both.size(), Cup(row, col).size()) > 2) {
      return {"\r\n"};
    }
    return {both};
  }

  void MoveTo(int row, int col) {
    if (st_.position_known && st_.row == row && st_.col == col) return;
    Move best{Cup(row, col)};
    if (st_.position_known) {
      Move relative = st_.row == row ? SameRowMove(row, col) : OtherRowMove(row, col);
      if (relative.bytes.size() < best.bytes.size()) best = relative;
    }
    if (best.rewrites) {
      for (int c = st_.col; c < col; ++c) {
        int i = row * kColumns + c;
        shown_[i] = Cell{GlyphAt(screen_, i), st_.style};
      }
    }
    out_ += best.bytes;
    st_.row = row;
    st_.col = col;
    st_.position_known = true;
  }

  // Switches the terminal to the style, by the shorter of a change and a full setting.
  void SetStyle(const CellStyle& drawn) {
    if (!st_.style_known) {
      out_ += Sgr(FullParams(drawn));
    } else if (drawn != st_.style) {
      std::vector<int> change = ChangeParams(st_.style, drawn);
      std::vector<int> full = FullParams(drawn);
      out_ += Sgr(Sgr(full).size() < Sgr(change).size() ? full : change);
    }
    st_.style = drawn;
    st_.style_known = true;
  }

  void DrawCell(int i, char32_t glyph, const CellStyle& drawn) {
    SetStyle(drawn);
    AppendUtf8(out_, glyph);
    shown_[i] = Cell{glyph, drawn};
  }

  void SetCursorShape() {
    int lines = screen_.cursor_end - screen_.cursor_start + 1;
    int cell_lines = screen_.monochrome ? kCellLinesMono : kCellLinesColor;
    CursorShape shape = lines * 2 >= cell_lines ? CursorShape::kBlock : CursorShape::kUnderline;
    if (shape == st_.shape) return;
    out_ += shape == CursorShape::kBlock ? "\x1b[1 q" : "\x1b[3 q";  // blinking, as on a PC
    st_.shape = shape;
    st_.shape_sent = true;
  }

  const ScreenState& screen_;
  const int rows_;
  State& st_;
  std::array<Cell, kRows * kColumns>& shown_;
  std::string& out_;
};

void Renderer::Draw(const ScreenState& screen, State& st, std::array<Cell, kRows * kColumns>& shown,
                    bool save_cursor, std::string& out) const {
  size_t start = out.size();
  const State before = st;
  Pass pass(screen, rows_, st, shown, out);
  pass.DrawChangedCells();
  if (!save_cursor) {
    pass.ShowCursor();
    return;
  }
  if (out.size() > start) {
    out.insert(start,
               "\x1b"
               "7");
    out +=
        "\x1b"
        "8";
  }
  st = before;  // the cursor stands where it stood, shown, in its shape
}

std::string Renderer::Leave(const ScreenState& screen) const {
  std::string out = "\x1b[0m";
  int row = std::clamp(screen.cursor_row, 0, rows_ - 1);
  int col = std::clamp(screen.cursor_col, 0, kColumns - 1);
  out += Cup(row, col);
  if (state_.shape_sent) out += "\x1b[0 q";
  out += "\x1b[?25h";
  bool row_painted = col > 0;
  for (int c = 0; c < kColumns && !row_painted; ++c) {
    int i = row * kColumns + c;
    row_painted = !IsBlank(GlyphAt(screen, i)) ||
                  !BlankLooksSame(StyleAt(screen, i), StyleFor(0x07, screen.monochrome));
  }
  if (row_painted) out += "\r\n";
  return out;
}

}  // namespace pc
