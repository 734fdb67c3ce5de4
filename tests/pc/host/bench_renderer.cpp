// SPDX-License-Identifier: MIT
// Bytes the renderer sends for the frames a full-screen program typically produces: an unchanged
// frame, one changed cell, and a full repaint of a work frame with a message box. Prints the
// figures with their goals; it is a measurement, not a test.
#include <array>
#include <chrono>
#include <cstdio>
#include <string>

#include "pc/host/cp437.h"
#include "pc/host/renderer.h"

namespace {

constexpr uint8_t kHilite = 0x4F;  // bright white on red: heading and title line
constexpr uint8_t kBright = 0x0C;  // light red on black: separators, box frame, dialog text
constexpr uint8_t kPlain = 0x07;
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct Screen {
  std::array<uint8_t, pc::kRows * pc::kColumns * 2> cells{};
  pc::ScreenState state;

  Screen() {
    for (size_t i = 0; i < cells.size(); i += 2) {
      cells[i] = ' ';
      cells[i + 1] = kPlain;
    }
    state.cursor_visible = false;
  }
  const pc::ScreenState& screen() {
    state.cells = cells;
    return state;
  }
  void Put(int row, int col, uint8_t ch, uint8_t attr) {  // 1-based
    size_t i = static_cast<size_t>((row - 1) * pc::kColumns + col - 1) * 2;
    cells[i] = ch;
    cells[i + 1] = attr;
  }
  void Text(int row, int col, std::string_view text, uint8_t attr) {
    for (char c : text) Put(row, col++, static_cast<uint8_t>(c), attr);
  }
};

// The work frame with a child's report in the window and the summary box over it.
Screen WorkFrame() {
  Screen s;
  for (int col = 1; col <= pc::kColumns; ++col) {
    s.Put(1, col, ' ', kHilite);
    s.Put(2, col, 0xC4, kBright);
    s.Put(24, col, 0xC4, kBright);
    s.Put(25, col, ' ', kHilite);
  }
  s.Text(1, 25, "Compressing C:\\TOOLS\\PROG.EXE", kHilite);
  s.Text(4, 1, "LZEXE.EXE Version 0.91 (c) 1989 Fabrice BELLARD", kPlain);
  s.Text(5, 1,
         "Compression de fichiers ex\x82"
         "cutables.",
         kPlain);
  s.Text(7, 1, "Fichier PROG.EXE : 48312 octets.", kPlain);
  s.Put(9, 24, 0xD6, kBright);
  s.Put(9, 75, 0xB7, kBright);
  s.Put(19, 24, 0xD3, kBright);
  s.Put(19, 75, 0xBD, kBright);
  for (int col = 25; col < 75; ++col) {
    s.Put(9, col, 0xC4, kBright);
    s.Put(19, col, 0xC4, kBright);
  }
  for (int row = 10; row < 19; ++row) {
    s.Put(row, 24, 0xBA, kBright);
    s.Put(row, 75, 0xBA, kBright);
    for (int col = 25; col < 75; ++col) s.Put(row, col, ' ', kPlain);
  }
  s.Text(11, 27, "Compression of PROG.EXE done.", kBright);
  s.Text(13, 27, "   Original size:     48312", kBright);
  s.Text(14, 27, "   Compressed size:   20144", kBright);
  s.Text(16, 27, "Press any key to continue", kBright);
  s.Text(23, 12, "PACKDESK v. 3.00", kPlain);
  s.Text(25, 3, "PACKDESK v. 3.00 - LZEXE front end", kHilite);
  return s;
}

// The bytes of the glyphs plus one colour change ("ESC [ fg ; bg m") per attribute run.
size_t Baseline(const Screen& s) {
  size_t bytes = 0;
  int previous = -1;
  for (size_t i = 0; i < s.cells.size(); i += 2) {
    std::string glyph;
    pc::AppendGlyphUtf8(glyph, s.cells[i]);
    bytes += glyph.size();
    uint8_t attr = s.cells[i + 1];
    if (attr == previous) continue;
    previous = attr;
    int fg = attr & 0x0F, bg = (attr >> 4) & 7;
    int fg_code = fg < 8 ? 30 + kAnsi[fg] : 90 + kAnsi[fg - 8];
    std::string change = "\x1b[" + std::to_string(fg_code) + ";" + std::to_string(40 + kAnsi[bg]) +
                         (attr & 0x80 ? ";5" : "") + "m";
    bytes += change.size();
  }
  return bytes;
}

double MicrosecondsPerFrame(pc::Renderer& renderer, Screen& s, int frames) {
  auto start = std::chrono::steady_clock::now();
  size_t sink = 0;
  for (int i = 0; i < frames; ++i) sink += renderer.Frame(s.screen()).size();
  auto end = std::chrono::steady_clock::now();
  if (sink == 1) std::puts("");
  return std::chrono::duration<double, std::micro>(end - start).count() / frames;
}

}  // namespace

int main() {
  Screen s = WorkFrame();
  pc::Renderer renderer;
  size_t full = renderer.Frame(s.screen()).size();
  size_t baseline = Baseline(s);
  std::printf("full repaint of the work frame with a message box: %zu bytes\n", full);
  std::printf("  glyphs plus one colour change per attribute run:  %zu bytes\n", baseline);
  std::printf("  ratio %.3f (goal at most 1.3)\n",
              static_cast<double>(full) / static_cast<double>(baseline));

  size_t unchanged = renderer.Frame(s.screen()).size();
  std::printf("unchanged frame: %zu bytes (goal 0)\n", unchanged);

  struct Change {
    const char* what;
    int row, col;
    uint8_t ch, attr;
    bool cursor;
  };
  const Change changes[] = {
      {"one cell whose colours the terminal has to be switched to, cursor hidden", 14, 47, '5',
       kBright, false},
      {"one cell in the colours last sent, cursor hidden", 14, 47, '5', kHilite, false},
      {"one cell whose colours the terminal has to be switched to, cursor shown", 14, 47, '5',
       kBright, true},
      {"one cell in the colours last sent, cursor shown", 14, 47, '5', kHilite, true},
  };
  for (const Change& c : changes) {
    Screen before = WorkFrame();
    before.state.cursor_visible = c.cursor;
    before.state.cursor_row = 15;
    before.state.cursor_col = 52;
    pc::Renderer r;
    r.Frame(before.screen());
    Screen after = before;
    after.Put(c.row, c.col, c.ch, c.attr);
    std::printf("%s: %zu bytes (goal at most 20)\n", c.what, r.Frame(after.screen()).size());
  }

  pc::Renderer timing;
  timing.Frame(s.screen());
  std::printf("time for an unchanged frame: %.2f us\n", MicrosecondsPerFrame(timing, s, 20000));
  double full_us = 0;
  for (int i = 0; i < 200; ++i) {
    timing.Invalidate();
    full_us += MicrosecondsPerFrame(timing, s, 1);
  }
  std::printf("time for a full repaint: %.2f us\n", full_us / 200);
  return 0;
}
