// SPDX-License-Identifier: MIT
// The renderer's output as a terminal shows it: fed to a terminal emulator and read back.
#include "pc/host/renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

#include "pc/host/cp437.h"
#include "tests/support/vterm_screen.h"

namespace pc {
namespace {

using testsupport::VtermScreen;

// The two palettes number red and blue the other way round, so the table swaps bit 0 and bit 2: PC
// 1 gives 4, 4 gives 1, 3 gives 6 and 6 gives 3, while 0, 2, 5 and 7 stay. It is its own inverse.
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // PC colour number -> terminal palette

// A text screen in memory with its cursor, as the machine hands it to the host.
struct Picture {
  // Row by row, two bytes a cell: the code page 437 character, then its attribute.
  std::array<uint8_t, kRows * kColumns * 2> cells{};
  ScreenState state;

  // Starts as a blank screen of spaces in attribute 07h. The zeroed array alone would be character
  // 0 in attribute 0, which counts as invisible in monochrome.
  explicit Picture(bool monochrome = false) {
    for (size_t i = 0; i < cells.size(); i += 2) {
      cells[i] = ' ';
      cells[i + 1] = 0x07;
    }
    state.monochrome = monochrome;
  }
  // Ties the cells to the state on each call, so hand the picture to the renderer through this
  // method and not through `state` directly, whose cells are unset until then.
  const ScreenState& screen() {
    state.cells = cells;
    return state;
  }
  // No range check: the caller keeps row and col on the screen. Column 80 of row 0 gives the same
  // index, 160, as column 0 of row 1.
  void Put(int row, int col, uint8_t ch, uint8_t attr) {
    size_t i = static_cast<size_t>(row * kColumns + col) * 2;
    cells[i] = ch;
    cells[i + 1] = attr;
  }
  // One byte fills one cell, so text here is plain ASCII. It neither wraps nor clips; text that
  // passes column 79 runs on into the next row.
  void Text(int row, int col, std::string_view text, uint8_t attr) {
    for (char c : text) Put(row, col++, static_cast<uint8_t>(c), attr);
  }
};

// The bright half keeps its offset of 8 and is permuted like the dark half: PC 12 becomes 8 +
// kAnsi[4] = 9.
int Palette(int pc_color) {
  return pc_color < 8 ? kAnsi[pc_color] : 8 + kAnsi[pc_color - 8];
}

// Every cell of the terminal's 80-column corner, over the picture's first `rows` rows, looks as
// the picture's cell does.
void ExpectShows(const VtermScreen& term, Picture& picture, int rows = kRows) {
  const ScreenState& s = picture.screen();
  // Stops after five wrong cells, since one misplaced sequence can spoil most of the 2000 and bury
  // the first useful message.
  int wrong = 0;
  for (int row = 0; row < rows && wrong < 5; ++row) {
    for (int col = 0; col < kColumns && wrong < 5; ++col) {
      size_t i = static_cast<size_t>(row * kColumns + col) * 2;
      uint8_t ch = s.cells[i], attr = s.cells[i + 1];
      // The wanted look is what StyleFor says, so this helper checks that the bytes sent carry
      // that style. Literal looks are pinned separately in the monochrome test's table.
      CellStyle want = StyleFor(attr, s.monochrome);
      // The mask 77h drops the bright bit (08h) and the blink bit (80h), so 00h, 08h, 80h and 88h
      // all count as invisible: foreground and background are both 0.
      bool invisible = s.monochrome && (attr & 0x77) == 0;
      char32_t glyph = invisible ? U' ' : Cp437Glyph(ch);
      VtermScreen::Look got = term.At(row, col);
      // A blank shows no foreground, boldness or blinking, so the renderer may leave those as they
      // were and they are not compared. Background, reverse and underline do show on a blank and
      // are compared.
      bool blank = glyph == U' ' || glyph == U'\u00A0';
      bool same = got.glyph == glyph;
      if (s.monochrome) {
        // -1 is the terminal's default colour: a monochrome picture must be drawn with attributes
        // alone and set no colours.
        same = same && got.fg == -1 && got.bg == -1 && got.reverse == want.reverse &&
               got.underline == want.underline && (blank || got.bold == want.bold) &&
               (blank || got.blink == want.blink);
      } else {
        // Colour cells must get their look from the colours themselves; a reverse or underline
        // left on would alter it even with the right numbers.
        same = same && got.bg == kAnsi[want.bg] && !got.reverse && !got.underline &&
               (blank || (got.fg == Palette(want.fg) && got.blink == want.blink));
      }
      if (!same) {
        ++wrong;
        ADD_FAILURE() << "cell row " << row << " col " << col << ": char " << int{ch} << " attr "
                      << int{attr} << " shows U+" << std::hex << uint32_t{got.glyph} << std::dec
                      << " fg " << got.fg << " bg " << got.bg << " bold " << got.bold
                      << " underline " << got.underline << " blink " << got.blink << " reverse "
                      << got.reverse;
      }
    }
  }
}

TEST(Renderer, AllGlyphsOfTheCodePageShowAsTheirUnicodeCharacters) {
  Picture picture;
  // 64 characters to a row on every second row, so the code page fills rows 0, 2, 4 and 6.
  for (int b = 0; b < 256; ++b) picture.Put(b / 64 * 2, b % 64, static_cast<uint8_t>(b), 0x07);
  Renderer renderer;
  VtermScreen term(kRows, kColumns);
  term.Feed(renderer.Frame(picture.screen()));
  ExpectShows(term, picture);
  // Compared with literal text, which does not depend on Cp437Glyph as ExpectShows does. E0h is
  // 224: row 224 / 64 * 2 = 6, column 224 % 64 = 32.
  std::string greek;  // bytes E0h-EFh
  for (int col = 32; col < 48; ++col) AppendUtf8(greek, term.At(6, col).glyph);
  EXPECT_EQ(greek, "αßΓπΣσµτΦΘΩδ∞φε∩");
}

TEST(Renderer, EveryColourAttributeShowsItsForegroundBackgroundAndBlink) {
  Picture picture;
  for (int a = 0; a < 256; ++a) {
    // Each attribute takes two neighbouring cells, 32 attributes to a row: 4Fh is 79, so row 2,
    // columns 30 and 31.
    picture.Put(a / 32, a % 32 * 2, 'X', static_cast<uint8_t>(a));
    picture.Put(a / 32, a % 32 * 2 + 1, ' ', static_cast<uint8_t>(a));  // a blank shows its bg
  }
  Renderer renderer;
  VtermScreen term(kRows, kColumns);
  term.Feed(renderer.Frame(picture.screen()));
  ExpectShows(term, picture);
}

TEST(Renderer, MonochromeAttributesShowAsNormalBrightUnderlineReverseAndBlink) {
  struct Case {
    uint8_t attr;
    bool bold, underline, blink, reverse, visible;
  };
  const Case cases[] = {
      {0x07, false, false, false, false, true},  {0x0F, true, false, false, false, true},
      {0x01, false, true, false, false, true},   {0x09, true, true, false, false, true},
      {0x70, false, false, false, true, true},   {0xF0, false, false, true, true, true},
      {0x87, false, false, true, false, true},   {0x8F, true, false, true, false, true},
      {0x00, false, false, false, false, false}, {0x08, false, false, false, false, false},
      {0x80, false, false, false, false, false},
  };
  Picture picture(true);
  for (size_t i = 0; i < std::size(cases); ++i) {
    picture.Put(static_cast<int>(i), 0, 'M', cases[i].attr);
  }
  Renderer renderer;
  VtermScreen term(kRows, kColumns);
  term.Feed(renderer.Frame(picture.screen()));
  ExpectShows(term, picture);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    VtermScreen::Look got = term.At(static_cast<int>(i), 0);
    SCOPED_TRACE("attribute " + std::to_string(c.attr));
    EXPECT_EQ(got.glyph, c.visible ? U'M' : U' ');
    // Stricter than ExpectShows for the invisible attributes: 08h must not leave bold on its
    // blank, nor 80h blink.
    EXPECT_EQ(got.bold, c.bold);
    EXPECT_EQ(got.underline, c.underline);
    EXPECT_EQ(got.blink, c.blink);
    EXPECT_EQ(got.reverse, c.reverse);
  }
}

// On a terminal of 24 rows the same bytes go to a terminal of 25 as well: its row 25 stays blank
// and its cursor never stands there, so the stream never addresses row 25.
TEST(Renderer, ChangedFramesKeepTheTerminalEqualToTheScreenAndUnchangedOnesSendNothing) {
  struct Size {
    int rows, columns;
  };
  // The fixed seed gives the same pictures on each run, so a failing frame number can be
  // reproduced. Adding or reordering a draw changes all that follow.
  std::mt19937 random(1234);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (Size size : {Size{kRows, kColumns}, Size{kRows, 120}, Size{kRows - 1, kColumns}}) {
    for (bool mono : {false, true}) {
      SCOPED_TRACE(std::string(mono ? "monochrome" : "colour") + ", terminal of " +
                   std::to_string(size.columns) + "x" + std::to_string(size.rows));
      Picture picture(mono);
      // One renderer lives through all 200 frames of a setting, so the later frames test updates
      // against what it has already sent.
      Renderer renderer;
      renderer.SetTerminalRows(size.rows);
      VtermScreen term(size.rows, size.columns);
      VtermScreen taller(kRows, size.columns);
      const uint8_t attrs[] = {0x07, 0x0C, 0x4F, 0xCF, 0x70, 0x01, 0x0F, 0x1E, 0x00, 0x87};
      for (int frame = 0; frame < 200; ++frame) {
        // Every tenth frame, the first included, changes up to 300 runs of cells; the others
        // change 0 to 5, which tests small updates and frames without new cells.
        int changes = frame % 10 == 0 ? 300 : pick(6);
        for (int n = 0; n < changes; ++n) {
          int row = pick(kRows), col = pick(kColumns);
          int run = 1 + pick(12);
          uint8_t attr = attrs[pick(static_cast<int>(std::size(attrs)))];
          // The run is cut at the right edge. Without that, a run from row 24, column 79 would
          // write at index 4000, past the end of the cells.
          for (int k = 0; k < run && col + k < kColumns; ++k) {
            // About one cell in four is forced to a space, since blanks are where the renderer has
            // freedom in the attributes it sends.
            picture.Put(row, col + k, static_cast<uint8_t>(pick(4) == 0 ? ' ' : pick(256)), attr);
          }
        }
        if (pick(3) == 0) {
          picture.state.cursor_row = pick(kRows);
          picture.state.cursor_col = pick(kColumns);
          picture.state.cursor_visible = pick(4) != 0;
        }
        // Kept in a variable because both emulators need the same bytes: a second Frame call for
        // the same picture returns nothing.
        const std::string bytes = renderer.Frame(picture.screen());
        term.Feed(bytes);
        taller.Feed(bytes);
        ExpectShows(term, picture, size.rows);
        const bool shown = picture.state.cursor_visible && picture.state.cursor_row < size.rows;
        if (shown) {
          ASSERT_EQ(term.cursor_row(), picture.state.cursor_row) << "frame " << frame;
          ASSERT_EQ(term.cursor_col(), picture.state.cursor_col) << "frame " << frame;
        }
        ASSERT_EQ(term.cursor_visible(), shown) << "frame " << frame;
        // Filling the last cell of the bottom row must not push the screen up.
        ASSERT_TRUE(term.scrolled_off().empty()) << "frame " << frame;
        // Terminals clamp a cursor address below the bottom to the last row, so the short emulator
        // alone could mask an attempt at row 25. The taller one exposes it.
        if (size.rows < kRows) {
          ASSERT_EQ(taller.Row(kRows - 1), "") << "frame " << frame;
          ASSERT_LT(taller.cursor_row(), size.rows) << "frame " << frame;
        }
        ASSERT_EQ(renderer.Frame(picture.screen()), "") << "frame " << frame;
        // ExpectShows records failures without stopping the test, so end here before later frames
        // repeat the same damage.
        if (HasFailure()) return;
      }
    }
  }
}

TEST(Renderer, CursorShowsWhereItStandsInItsShapeOrNotAtAll) {
  struct Case {
    const char* what;
    uint8_t start, end;
    bool visible;
    bool mono;
    // Left at 0 where the cursor is not shown, as the shape is not compared then.
    int shape;  // VTERM_PROP_CURSORSHAPE: 1 block, 2 underline
    bool shown;
    int row = 12;  // 0-based
    int terminal_rows = kRows;
  };
  // The same shape has different scan lines in the two modes: a block is 0 to 7 in colour and 0 to
  // 13 in monochrome, an underline 6 to 7 and 11 to 13.
  const Case cases[] = {
      {"colour underline", 6, 7, true, false, 2, true},
      {"colour block", 0, 7, true, false, 1, true},
      {"monochrome underline", 11, 13, true, true, 2, true},
      {"monochrome block", 0, 13, true, true, 1, true},
      {"hidden by bit 5", 6, 7, false, false, 0, false},
      {"start below end", 7, 2, true, false, 0, false},
      {"on row 25 of a 25-row terminal", 6, 7, true, false, 2, true, kRows - 1},
      {"on row 24 of a 24-row terminal", 6, 7, true, false, 2, true, kRows - 2, kRows - 1},
      {"on row 25 of a 24-row terminal: not drawn", 6, 7, true, false, 0, false, kRows - 1,
       kRows - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Picture picture(c.mono);
    picture.state.cursor_row = c.row;
    picture.state.cursor_col = 40;
    picture.state.cursor_start = c.start;
    picture.state.cursor_end = c.end;
    picture.state.cursor_visible = c.visible;
    Renderer renderer;
    renderer.SetTerminalRows(c.terminal_rows);
    VtermScreen term(c.terminal_rows, kColumns);
    term.Feed(renderer.Frame(picture.screen()));
    EXPECT_EQ(term.cursor_visible(), c.shown);
    if (c.shown) {
      EXPECT_EQ(term.cursor_row(), c.row);
      EXPECT_EQ(term.cursor_col(), 40);
      EXPECT_EQ(term.cursor_shape(), c.shape);
      EXPECT_TRUE(term.cursor_blinks());
    }
  }
}

TEST(Renderer, InvalidatedTerminalIsClearedAndRedrawnOnTheMainScreen) {
  Picture picture;
  picture.Text(0, 0, "PACKDESK", 0x4F);
  picture.Text(24, 70, "end", 0x0C);
  Renderer renderer;
  // Larger than the picture both ways, so that the area outside the 80 by 25 corner exists too.
  VtermScreen term(30, 100);
  term.Feed("old text from the shell\r\n$ packdesk\r\n");
  term.Feed(renderer.Frame(picture.screen()));
  ExpectShows(term, picture);
  EXPECT_EQ(term.Row(26), "") << "below the 25 rows the terminal is cleared";
  term.Feed("\x1b[3;1Hgarbage");  // another program wrote meanwhile
  // The renderer cannot see what others wrote. Without this call the unchanged picture would give
  // an empty frame and the garbage would stay.
  renderer.Invalidate();
  term.Feed(renderer.Frame(picture.screen()));
  ExpectShows(term, picture);
  EXPECT_FALSE(term.alternate_screen_used());
}

// A terminal that shrinks to 24 rows or grows to 25 during the run is drawn with or without row
// 25, and the cursor on row 25 shows only where that row is drawn.
TEST(Renderer, TerminalThatGrowsOrShrinksIsRedrawnWithTheRowsItHasRoomFor) {
  Picture picture;
  picture.Text(0, 0, " COMPRESS PROG.EXE", 0x4F);
  for (int col = 0; col < kColumns; ++col) picture.Put(kRows - 2, col, 0xC4, 0x0C);
  picture.Text(kRows - 1, 31, "PACKDESK, v 3.00", 0x4F);
  picture.state.cursor_row = kRows - 1;
  // Just behind the title: it starts at column 31 and has 16 characters.
  picture.state.cursor_col = 47;
  Renderer renderer;
  renderer.SetTerminalRows(kRows - 1);
  VtermScreen term(kRows - 1, kColumns);
  term.Feed(renderer.Frame(picture.screen()));
  ExpectShows(term, picture, kRows - 1);
  EXPECT_FALSE(term.cursor_visible());

  // The emulator takes its new size before the frame made for that size is fed to it; row 25 would
  // otherwise have no place to go.
  term.Resize(kRows, kColumns);
  renderer.SetTerminalRows(kRows);
  term.Feed(renderer.Frame(picture.screen()));
  ExpectShows(term, picture);
  EXPECT_TRUE(term.cursor_visible());
  EXPECT_EQ(term.cursor_row(), kRows - 1);
  EXPECT_EQ(term.cursor_col(), 47);

  // So the terminal's rows no longer match what was sent, though the picture is the same; a change
  // of height must redraw the whole picture.
  term.Resize(kRows - 1, kColumns);  // the emulator moves the rows up to keep the cursor
  renderer.SetTerminalRows(kRows - 1);
  term.Feed(renderer.Frame(picture.screen()));
  ExpectShows(term, picture, kRows - 1);
  EXPECT_FALSE(term.cursor_visible());
  renderer.SetTerminalRows(kRows - 1);
  EXPECT_EQ(renderer.Frame(picture.screen()), "") << "the same height redraws nothing";

  renderer.SetTerminalRows(60);  // taller than the screen: all 25 rows, and nothing below
  // A new emulator that has seen no earlier frame, so it matches the picture only if this frame
  // draws everything.
  VtermScreen tall(60, kColumns);
  tall.Feed(renderer.Frame(picture.screen()));
  ExpectShows(tall, picture);
  EXPECT_EQ(tall.cursor_row(), kRows - 1);
}

TEST(Renderer, LeavingPutsTheCursorAtTheEmulatedCursorAndTheShellPromptBelowPaintedText) {
  struct Case {
    const char* what;
    int row, col;
    bool visible;
    int term_row, term_col;  // where the shell's prompt starts
  };
  // "Some text." covers columns 0 to 9, so a cursor on row 5 sends the prompt to row 6, and the
  // separator on row 23 sends it to row 24. On a blank row the prompt starts at the cursor itself.
  // No case scrolls a 25-row terminal.
  const Case cases[] = {
      {"row 24 holds the separator line", 23, 0, true, 24, 0},
      {"blank row, first column", 10, 0, true, 10, 0},
      {"behind text on a row", 5, 12, true, 6, 0},
      {"hidden cursor on a blank row", 20, 0, false, 20, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Picture picture;
    for (int col = 0; col < kColumns; ++col) {
      picture.Put(1, col, 0xC4, 0x0C);
      picture.Put(23, col, 0xC4, 0x0C);
    }
    picture.Text(5, 0, "Some text.", 0x4F);
    picture.state.cursor_row = c.row;
    picture.state.cursor_col = c.col;
    picture.state.cursor_visible = c.visible;
    picture.state.cursor_start = 0;  // a block, which the terminal gives back afterwards
    Renderer renderer;
    VtermScreen term(kRows, kColumns);
    term.Feed(renderer.Frame(picture.screen()));
    term.Feed(renderer.Leave(picture.screen()));
    ExpectShows(term, picture);
    EXPECT_EQ(term.cursor_row(), c.term_row);
    EXPECT_EQ(term.cursor_col(), c.term_col);
    // Holds for the hidden case as well: the shell gets a visible cursor whatever the program
    // left.
    EXPECT_TRUE(term.cursor_visible());
    EXPECT_EQ(term.cursor_shape(), 1) << "the terminal's own shape (a block for libvterm)";
    // The emulator's current attributes are read from a character written with them. This comes
    // after ExpectShows because it changes the screen.
    term.Feed("$");
    VtermScreen::Look prompt = term.At(c.term_row, c.term_col);
    EXPECT_EQ(prompt.fg, -1) << "attributes are reset for the shell";
    EXPECT_EQ(prompt.bg, -1);
  }
}

// On a 24-row terminal the cursor is given back on row 24 at the latest. Where that row is
// painted, the line end for the shell's prompt scrolls the screen up by one row: the picture
// stays whole, its first row in the terminal's scrollback. Row 25 is blank, as PACKDESK leaves
// it.
TEST(Renderer, LeavingA24RowTerminalPutsThePromptBelowTheLastDrawnRow) {
  struct Case {
    const char* what;
    int row;         // the emulated cursor's row, 0-based
    bool scrolls;    // the prompt's line end scrolls the screen up
    int prompt_row;  // the terminal's row of the prompt
  };
  // Rows 23 and 24 end alike: the cursor is put on row 23, the last one, and the line end moves
  // the separator up to row 22 and leaves row 23 for the prompt.
  const Case cases[] = {
      {.what = "cursor on row 24, the separator", .row = 23, .scrolls = true, .prompt_row = 23},
      {.what = "cursor on row 25, not drawn", .row = 24, .scrolls = true, .prompt_row = 23},
      {.what = "cursor on a blank row", .row = 10, .scrolls = false, .prompt_row = 10},
  };
  constexpr int kTerminalRows = kRows - 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Picture picture;
    picture.Text(0, 0, " COMPRESS PROG.EXE", 0x4F);
    for (int col = 0; col < kColumns; ++col) picture.Put(kTerminalRows - 1, col, 0xC4, 0x0C);
    picture.state.cursor_row = c.row;
    picture.state.cursor_col = 0;
    Renderer renderer;
    renderer.SetTerminalRows(kTerminalRows);
    VtermScreen term(kTerminalRows, kColumns);
    term.Feed(renderer.Frame(picture.screen()));
    term.Feed(renderer.Leave(picture.screen()));
    if (c.scrolls) {
      // Exactly one row may leave the top; a second line end would show here as another entry.
      EXPECT_EQ(term.scrolled_off(), std::vector<std::string>{" COMPRESS PROG.EXE"});
      std::string separator;
      // Character C4h as UTF-8, since Row gives text and not code page bytes.
      for (int col = 0; col < kColumns; ++col) separator += "─";
      EXPECT_EQ(term.Row(kTerminalRows - 2), separator) << "row 24, one row up";
      EXPECT_EQ(term.Row(kTerminalRows - 1), "") << "the prompt's row";
    } else {
      // ExpectShows fits this case alone: after a scroll each picture row stands one row higher on
      // the terminal.
      EXPECT_TRUE(term.scrolled_off().empty());
      ExpectShows(term, picture, kTerminalRows);
    }
    EXPECT_EQ(term.cursor_row(), c.prompt_row);
    EXPECT_EQ(term.cursor_col(), 0);
    EXPECT_TRUE(term.cursor_visible());
  }
}

}  // namespace
}  // namespace pc
