// SPDX-License-Identifier: MIT
// Bytes the renderer sends for the frames a full-screen program typically produces: an unchanged
// frame, one changed cell, and a full repaint of a work frame with a message box, and the time a
// frame takes. Prints the figures with their goals; it is a measurement, not a test, and exits
// with 0 whether the goals are met or not.
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "pc/host/cp437.h"
#include "pc/host/renderer.h"
#include "tests/support/bench_report.h"
#include "tests/support/bench_timing.h"

namespace pc {
namespace {

constexpr uint8_t kHilite = 0x4F;  // bright white on red: heading and title line
constexpr uint8_t kBright = 0x0C;  // light red on black: separators, box frame, dialog text
constexpr uint8_t kPlain = 0x07;
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr double kGoalRepaintRatio = 1.3;
constexpr double kGoalOneCellBytes = 20;
constexpr int kUnchangedFrames = 20000;
constexpr int kRepaints = 200;
constexpr double kMicrosecondsPerSecond = 1e6;

struct Screen {
  std::array<uint8_t, kRows * kColumns * 2> cells{};
  ScreenState state;

  Screen() {
    for (size_t i = 0; i < cells.size(); i += 2) {
      cells[i] = ' ';
      cells[i + 1] = kPlain;
    }
    state.cursor_visible = false;
  }
  const ScreenState& screen() {
    state.cells = cells;
    return state;
  }
  void Put(int row, int col, uint8_t ch, uint8_t attr) {  // 1-based
    size_t i = static_cast<size_t>((row - 1) * kColumns + col - 1) * 2;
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
  for (int col = 1; col <= kColumns; ++col) {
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
    AppendGlyphUtf8(glyph, s.cells[i]);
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

// A frame's bytes against a goal.
void CheckBytes(testsupport::Goals& goals, std::string_view what, size_t bytes, double most) {
  goals.Check(what, static_cast<double>(bytes), "bytes", testsupport::AtMost(most));
}

// The bytes of a full repaint against the baseline, and of an unchanged frame after it.
void ReportRepaint(testsupport::Goals& goals) {
  Screen s = WorkFrame();
  Renderer renderer;
  const size_t full = renderer.Frame(s.screen()).size();
  const size_t baseline = Baseline(s);
  testsupport::PrintFigure("full repaint of the work frame and a box", static_cast<double>(full),
                           "bytes");
  testsupport::PrintFigure("glyphs plus a colour change per run", static_cast<double>(baseline),
                           "bytes");
  goals.Check("full repaint / glyphs and colour changes",
              static_cast<double>(full) / static_cast<double>(baseline), "",
              testsupport::AtMost(kGoalRepaintRatio));
  CheckBytes(goals, "unchanged frame", renderer.Frame(s.screen()).size(), 0);
}

// The bytes of one changed cell, in colours the terminal has or has not yet, with the cursor
// hidden or shown.
void ReportOneCell(testsupport::Goals& goals) {
  struct Change {
    const char* what;
    uint8_t attr;
    bool cursor;
  };
  const Change changes[] = {
      {"one cell, new colours, cursor hidden", kBright, false},
      {"one cell, colours last sent, cursor hidden", kHilite, false},
      {"one cell, new colours, cursor shown", kBright, true},
      {"one cell, colours last sent, cursor shown", kHilite, true},
  };
  for (const Change& c : changes) {
    Screen before = WorkFrame();
    before.state.cursor_visible = c.cursor;
    before.state.cursor_row = 15;
    before.state.cursor_col = 52;
    Renderer r;
    r.Frame(before.screen());
    Screen after = before;
    after.Put(14, 47, '5', c.attr);
    CheckBytes(goals, c.what, r.Frame(after.screen()).size(), kGoalOneCellBytes);
  }
}

// The time of an unchanged frame, over many, and the mean time of a full repaint.
void ReportTimes() {
  Screen s = WorkFrame();
  Renderer timing;
  timing.Frame(s.screen());
  const testsupport::Stopwatch watch;
  for (int i = 0; i < kUnchangedFrames; ++i) timing.Frame(s.screen());
  testsupport::PrintFigure("unchanged frame, time",
                           watch.Seconds() / kUnchangedFrames * kMicrosecondsPerSecond, "us");
  const std::optional<testsupport::Timings> repaints = testsupport::TimeRuns(kRepaints, [&] {
    timing.Invalidate();
    timing.Frame(s.screen());
    return true;
  });
  testsupport::PrintFigure("full repaint, time (mean of " + std::to_string(kRepaints) + ")",
                           repaints->Mean() * kMicrosecondsPerSecond, "us");
}

int Run() {
  testsupport::Goals goals;
  ReportRepaint(goals);
  ReportOneCell(goals);
  ReportTimes();
  goals.PrintVerdict();
  return 0;
}

}  // namespace
}  // namespace pc

int main() {
  return pc::Run();
}
