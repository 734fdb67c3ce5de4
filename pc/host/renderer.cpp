#include "pc/host/renderer.h"

#include <algorithm>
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

void Renderer::Draw(const ScreenState& screen, State& st, std::array<Cell, kRows * kColumns>& shown,
                    bool save_cursor, std::string& out) const {
  auto glyph_at = [&](int i) {
    uint8_t ch = screen.cells[static_cast<size_t>(i) * 2];
    uint8_t attr = screen.cells[static_cast<size_t>(i) * 2 + 1];
    return Invisible(attr, screen.monochrome) ? U' ' : Cp437Glyph(ch);
  };
  auto style_at = [&](int i) {
    return StyleFor(screen.cells[static_cast<size_t>(i) * 2 + 1], screen.monochrome);
  };
  auto looks_same = [](const Cell& cell, char32_t glyph, const CellStyle& style) {
    if (cell.glyph != glyph) return false;
    return IsBlank(glyph) ? BlankLooksSame(cell.style, style) : cell.style == style;
  };
  // The style a cell is drawn in, given what is set now.
  auto draw_style = [&](char32_t glyph, const CellStyle& style) {
    return IsBlank(glyph) && st.style_known ? BlankStyle(style, st.style) : style;
  };

  // Cheapest way from the column the cursor is at to another one in the same row; with
  // fill_row set it may rewrite the unchanged cells on the way instead of moving over them.
  struct Move {
    std::string bytes;
    bool rewrites = false;
  };
  auto horizontal = [&](int to, int fill_row) {
    Move best{to == 0 ? "\r" : Csi(to + 1, 'G')};
    if (st.col == to) return Move{};
    if (st.col >= kColumns) return best;  // the column is not known exactly: absolute moves
    std::string rel = to == st.col - 1 ? "\b"
                      : to > st.col    ? Csi(to - st.col, 'C')
                                       : Csi(st.col - to, 'D');
    if (rel.size() < best.bytes.size()) best = {rel};
    if (fill_row < 0 || to < st.col || to - st.col > kMaxGapRewrite || !st.style_known) {
      return best;
    }
    std::string fill;
    for (int c = st.col; c < to; ++c) {
      int i = fill_row * kColumns + c;
      char32_t glyph = glyph_at(i);
      if (draw_style(glyph, style_at(i)) != st.style) return best;
      AppendUtf8(fill, glyph);
    }
    if (fill.size() < best.bytes.size()) best = {fill, true};
    return best;
  };
  auto move_to = [&](int row, int col) {
    if (st.position_known && st.row == row && st.col == col) return;
    Move best{Cup(row, col)};
    if (st.position_known) {
      if (st.row == row) {
        Move h = horizontal(col, row);
        if (h.bytes.size() < best.bytes.size()) best = h;
      } else {
        std::string v = row > st.row ? Csi(row - st.row, 'B') : Csi(st.row - row, 'A');
        std::string both = v + horizontal(col, -1).bytes;
        if (both.size() < best.bytes.size()) best = {both};
        if (row == st.row + 1 && col == 0 && best.bytes.size() > 2) best = {"\r\n"};
      }
    }
    if (best.rewrites) {
      for (int c = st.col; c < col; ++c) {
        int i = row * kColumns + c;
        shown[i] = Cell{glyph_at(i), st.style};
      }
    }
    out += best.bytes;
    st.row = row;
    st.col = col;
    st.position_known = true;
  };

  size_t start = out.size();
  const State before = st;
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kColumns; ++col) {
      int i = row * kColumns + col;
      char32_t glyph = glyph_at(i);
      CellStyle style = style_at(i);
      if (looks_same(shown[i], glyph, style)) continue;
      move_to(row, col);
      CellStyle drawn = draw_style(glyph, style);
      if (!st.style_known) {
        out += Sgr(FullParams(drawn));
      } else if (drawn != st.style) {
        std::vector<int> change = ChangeParams(st.style, drawn);
        std::vector<int> full = FullParams(drawn);
        out += Sgr(Sgr(full).size() < Sgr(change).size() ? full : change);
      }
      st.style = drawn;
      st.style_known = true;
      AppendUtf8(out, glyph);
      shown[i] = Cell{glyph, drawn};
      st.col = col + 1;  // behind the last column: the terminal may hold it at the margin
    }
  }

  if (save_cursor) {
    if (out.size() > start) {
      out.insert(start,
                 "\x1b"
                 "7");
      out +=
          "\x1b"
          "8";
    }
    st = before;
    return;  // the cursor stands where it stood, shown, in its shape
  }
  bool visible = screen.cursor_visible && screen.cursor_row >= 0 && screen.cursor_row < kRows &&
                 screen.cursor_col >= 0 && screen.cursor_col < kColumns &&
                 screen.cursor_start <= screen.cursor_end;
  if (visible) {
    move_to(screen.cursor_row, screen.cursor_col);
    int lines = screen.cursor_end - screen.cursor_start + 1;
    int cell_lines = screen.monochrome ? kCellLinesMono : kCellLinesColor;
    CursorShape shape = lines * 2 >= cell_lines ? CursorShape::kBlock : CursorShape::kUnderline;
    if (shape != st.shape) {
      out += shape == CursorShape::kBlock ? "\x1b[1 q" : "\x1b[3 q";  // blinking, as on a PC
      st.shape = shape;
      st.shape_sent = true;
    }
  }
  if (st.visible != (visible ? 1 : 0)) {
    out += visible ? "\x1b[?25h" : "\x1b[?25l";
    st.visible = visible ? 1 : 0;
  }
}

std::string Renderer::Leave(const ScreenState& screen) const {
  std::string out = "\x1b[0m";
  int row = std::clamp(screen.cursor_row, 0, kRows - 1);
  int col = std::clamp(screen.cursor_col, 0, kColumns - 1);
  out += Cup(row, col);
  if (state_.shape_sent) out += "\x1b[0 q";
  out += "\x1b[?25h";
  bool row_painted = col > 0;
  for (int c = 0; c < kColumns && !row_painted; ++c) {
    int i = row * kColumns + c;
    uint8_t attr = screen.cells[static_cast<size_t>(i) * 2 + 1];
    char32_t glyph = Invisible(attr, screen.monochrome)
                         ? U' '
                         : Cp437Glyph(screen.cells[static_cast<size_t>(i) * 2]);
    CellStyle style = StyleFor(attr, screen.monochrome);
    row_painted = !IsBlank(glyph) || !BlankLooksSame(style, StyleFor(0x07, screen.monochrome));
  }
  if (row_painted) out += "\r\n";
  return out;
}

}  // namespace pc
