// SPDX-License-Identifier: MIT
// Direct video output, screen reading, boxes and window clearing on the emulated adapters.
#include "toolkit/video.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/hw/bda.h"
#include "pc/machine.h"
#include "tests/support/test_pc.h"
#include "tests/support/virtual_host.h"

namespace packdesk {
namespace {

// The attribute of each cell on a fresh machine, and so what the tests expect wherever nothing was
// written.
constexpr uint8_t kBlankAttribute = 0x07;

// A fresh machine with a colour (false) or monochrome (true) adapter.
class VideoOnBothAdapters : public testing::TestWithParam<bool> {
 protected:
  VideoOnBothAdapters() { Restart(); }

  // The old machine goes before the new one is built; a single assignment would build the new one
  // first, and both would exist at once. The toolkit remembers the video segment between calls, so
  // that is dropped as well.
  void Restart() {
    pc_ = nullptr;
    pc_ = std::make_unique<pc::test::TestPc>(GetParam());
    ForgetVideoSegment();
  }

  pc::Machine& machine() { return pc_->machine; }
  pc::Memory& memory() { return machine().memory(); }
  std::span<uint8_t> video() { return memory().Video(machine().DisplaySegment()); }
  // Memory of the adapter that is not in use, where the tests expect no change.
  std::span<uint8_t> other_video() {
    return memory().Video(GetParam() ? pc::kColorSegment : pc::kMonoSegment);
  }
  std::vector<std::string> Picture(int top, int left, int bottom, int right) {
    // ScreenPicture takes both rows first and then both columns, unlike Picture; all four are int,
    // so a mix-up would compile.
    return pc::test::ScreenPicture(machine(), top, bottom, left, right);
  }
  uint8_t AttributeAt(int row, int column) {
    return pc::test::CellAttribute(machine(), row, column);
  }

  std::unique_ptr<pc::test::TestPc> pc_;
};

// No letter equals the blank of an unwritten cell, and neighbours differ, so a text shifted by one
// cell is noticed.
std::string Letters(size_t n) {
  std::string text;
  for (size_t i = 0; i < n; ++i) text += static_cast<char>('A' + i % 26);
  return text;
}

// Rows and columns count from 1 and a page takes 4096 bytes, so a cell lies at page * 4096 + (row
// - 1) * 160 + (column - 1) * 2. Page 3, row 25, column 71 gives 12,288 + 3,840 + 140 = 16,268,
// which leaves 116 bytes or 58 cells before 16,384.
struct Placement {
  int16_t page, row, column;
  size_t length;
  int32_t first_offset;  // byte offset of the first cell written
  size_t cells;          // cells written, from the text's first_character
  size_t first_character;
};

TEST_P(VideoOnBothAdapters, PrintAtWritesExactlyTheCellsThatExistInThePage) {
  const Placement cases[] = {
      {0, 5, 1, 90, 4 * 160, 90, 0},                       // fills row 5 and 10 cells of row 6
      {0, 2, 0, 3, 160 - 2, 3, 0},                         // column 0: last cell of the row above
      {0, 1, 0, 3, 0, 2, 1},                               // before the first cell: not written
      {0, 25, 1, 200, 24 * 160, 128, 0},                   // past row 25 up to the page's end only
      {1, 1, 0, 2, 4096, 1, 1},                            // page 1 does not reach into page 0
      {3, 25, 71, 200, 3 * 4096 + 24 * 160 + 140, 58, 0},  // page 3 ends at 16,384
      {2, 3, 4, 0, 0, 0, 0},                               // empty text
      {4, 1, 1, 10, 0, 0, 0},                              // page 4: nothing
      {-1, 30, 1, 10, 0, 0, 0},                            // page -1: nothing
  };
  for (const Placement& p : cases) {
    SCOPED_TRACE(testing::Message() << "page " << p.page << " row " << p.row << " column "
                                    << p.column << " length " << p.length);
    // Each case compares all of the adapter's video memory, so it must start from a blank one.
    Restart();
    std::string text = Letters(p.length);
    int16_t page = p.page, row = p.row, column = p.column, attribute = 0x1E;
    PrintAt(text, page, row, column, attribute);
    EXPECT_EQ(text, Letters(p.length));
    size_t first = static_cast<size_t>(p.first_offset), end = first + p.cells * 2;
    for (size_t offset = 0; offset < video().size(); offset += 2) {
      bool written = offset >= first && offset < end;
      // The offset is turned back into an index of the text: for the text at row 2, column 0,
      // offset 160 gives (160 - 158) / 2 = 1, the second letter.
      char expected = written ? text[p.first_character + (offset - first) / 2] : ' ';
      uint8_t expected_attribute = written ? 0x1E : kBlankAttribute;
      if (video()[offset] != static_cast<uint8_t>(expected) ||
          video()[offset + 1] != expected_attribute) {
        ADD_FAILURE() << "cell at offset " << offset << " holds " << int{video()[offset]} << "/"
                      << int{video()[offset + 1]};
        break;
      }
    }
    // Blanks sit in the character bytes only, as the attributes are 07h, so 16,384 blanks mean
    // that every cell is still empty.
    EXPECT_EQ(std::count(other_video().begin(), other_video().end(), uint8_t{' '}), 16384)
        << "other adapter";
  }
}

TEST_P(VideoOnBothAdapters, ReadScreenCopiesTheSmallerOfLengthAndDestination) {
  const std::string row3 = "\x82t\x82 \x85 la plage" + std::string(66, '.');  // é, à as stored
  // Row 3 starts at byte 2 * 160, and the characters go into every second byte because the
  // attributes lie between them.
  for (size_t i = 0; i < row3.size(); ++i) video()[2 * 160 + 2 * i] = static_cast<uint8_t>(row3[i]);
  video()[2 * 160 - 2] = '<';  // row 2, column 80
  video()[3 * 160] = '>';      // row 4, column 1

  struct Case {
    size_t destination;
    int16_t row, column, length;
    std::string expected;
  };
  // The copy ends at the smaller of length and destination size; a length of zero or less copies
  // nothing, and places not reached keep their '#'. Reading runs on by address across row ends, so
  // three characters from column 80 of row 3 are its last '.', the '>' of row 4 and a blank.
  const Case cases[] = {
      {80, 3, 1, 80, row3},
      {10, 3, 1, 80, row3.substr(0, 10)},
      {80, 3, 1, 0, std::string(80, '#')},
      {0, 3, 1, 80, ""},
      {80, 3, 1, -5, std::string(80, '#')},
      {20, 3, 1, 5, "\x82t\x82 \x85" + std::string(15, '#')},
      {3, 3, 0, 3, "<\x82t"},
      {3, 3, 80, 3, ".> "},
      {4, 1, 0, 4, "#   "},   // the cell before row 1 does not exist
      {4, 26, 1, 4, "    "},  // past row 25, still in page 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "destination " << c.destination << " row " << c.row
                                    << " column " << c.column << " length " << c.length);
    std::string destination(c.destination, '#');
    int16_t page = 0, row = c.row, column = c.column, length = c.length;
    ReadScreen(destination, page, row, column, length);
    EXPECT_EQ(destination, c.expected);
  }
}

TEST_P(VideoOnBothAdapters, ReadScreenReadsBackWhatPrintAtWrote) {
  std::string text = "R\x82sultat: \x85 jour \xDB\xB0";
  int16_t page = 2, row = 7, column = 33, attribute = 0x4F, length = 80;
  PrintAt(text, page, row, column, attribute);
  // The size of this string, 19, limits the copy, as the length asked for is 80.
  std::string back(text.size(), ' ');
  ReadScreen(back, page, row, column, length);
  EXPECT_EQ(back, text);
}

TEST_P(VideoOnBothAdapters, DrawBoxDrawsEveryStyle) {
  struct Case {
    int16_t style;
    std::vector<std::string> picture;
  };
  // Styles 1 to 4 choose line frames; 219 and 0x1B0 are taken as the character for the whole
  // frame, and of 0x1B0 only the low byte counts.
  const Case cases[] = {
      {1, {"┌────┐", "│    │", "│    │", "└────┘"}},
      {2, {"╔════╗", "║    ║", "║    ║", "╚════╝"}},
      {3, {"╒════╕", "│    │", "│    │", "╘════╛"}},
      {4, {"╓────╖", "║    ║", "║    ║", "╙────╜"}},
      {219, {"██████", "█    █", "█    █", "██████"}},
      {0x1B0, {"░░░░░░", "░    ░", "░    ░", "░░░░░░"}},  // low byte B0h
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style);
    // Dots go into the attribute bytes too, so the blanks inside the box and the attributes
    // checked below must come from DrawBox.
    for (auto& byte : video()) byte = '.';
    int16_t fill = 0x07, style = c.style, frame = 0x1F, page = 0;
    int16_t top = 2, left = 3, bottom = 5, right = 8;
    DrawBox(fill, style, frame, page, top, left, bottom, right);
    std::vector<std::string> expected{"........"};
    for (const std::string& row : c.picture) expected.push_back("." + row + ".");
    expected.push_back("........");
    EXPECT_EQ(Picture(1, 2, 6, 9), expected);
    EXPECT_EQ(AttributeAt(2, 3), 0x1F);
    EXPECT_EQ(AttributeAt(3, 3), 0x1F);
    EXPECT_EQ(AttributeAt(3, 4), 0x07);
    EXPECT_EQ(AttributeAt(5, 8), 0x1F);
  }
}

TEST_P(VideoOnBothAdapters, DrawBoxOrdersItsCornersAndHandlesNarrowBoxes) {
  struct Case {
    int16_t top, left, bottom, right;
    std::vector<std::string> picture;  // rows 1 to 5, columns 1 to 7
  };
  const std::vector<std::string> box{".......", ".╓───╖.", ".║   ║.", ".╙───╜.", "......."};
  // The four corner orders give the same box. With equal rows only the top edge shows, with equal
  // columns only the right edge, and a box two columns wide has no inside. A box starting at
  // column 0 shows just its part from column 1 on.
  const Case cases[] = {
      {2, 2, 4, 6, box},
      {4, 2, 2, 6, box},
      {2, 6, 4, 2, box},
      {4, 6, 2, 2, box},
      {3, 2, 3, 6, {".......", ".......", ".╓───╖.", ".......", "......."}},
      {2, 3, 5, 4, {".......", "..╓╖...", "..║║...", "..║║...", "..╙╜..."}},
      {2, 3, 4, 3, {".......", "..╖....", "..║....", "..╜....", "......."}},
      {1, 0, 2, 3, {"──╖....", "──╜....", ".......", ".......", "......."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "top " << c.top << " left " << c.left << " bottom "
                                    << c.bottom << " right " << c.right);
    for (auto& byte : video()) byte = '.';
    int16_t fill = 0x07, style = 4, frame = 0x0F, page = 0;
    int16_t top = c.top, left = c.left, bottom = c.bottom, right = c.right;
    DrawBox(fill, style, frame, page, top, left, bottom, right);
    EXPECT_EQ(Picture(1, 1, 5, 7), c.picture);
  }
}

TEST_P(VideoOnBothAdapters, DrawBoxNeverWritesOutsideVideoMemory) {
  // Page 7 ends 2,048 bytes before the end of video memory, page 8 lies beyond it; right behind
  // the monochrome memory lies the colour memory.
  int16_t fill = 0x70, style = 2, frame = 0x0F, page = 7, top = 1, left = 1, bottom = 25,
          right = 80;
  DrawBox(fill, style, frame, page, top, left, bottom, right);
  // Page 7 starts at 28,672, so this is row 25, column 2: part of the bottom edge, which proves
  // that the box was drawn there. PrintAt, by contrast, writes nothing on page 4.
  EXPECT_EQ(video()[7 * 4096 + 24 * 160 + 2], 0xCD);
  page = 8;
  DrawBox(fill, style, frame, page, top, left, bottom, right);
  // The corners now lie beyond the screen on all four sides, so both the frame and the filling
  // have to be cut.
  top = -200, left = -3000, bottom = 300, right = 5000, page = 0;
  DrawBox(fill, style, frame, page, top, left, bottom, right);
  EXPECT_EQ(std::count(other_video().begin(), other_video().end(), uint8_t{' '}), 16384);
  EXPECT_EQ(std::count(other_video().begin(), other_video().end(), kBlankAttribute), 16384);
}

TEST_P(VideoOnBothAdapters, ClearWindowBlanksThroughTheBiosAndHomesTheCursor) {
  struct Case {
    int16_t attribute, top, left, bottom, right;
  };
  const Case cases[] = {{7, 25, 1, 25, 80}, {0x1E, 3, 2, 5, 10}, {0x70, 1, 1, 25, 80}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "window " << c.top << "," << c.left << " to " << c.bottom << "," << c.right);
    // Neither 'x' nor 4Fh is what ClearWindow writes in these cases, so a cell missed inside and a
    // cell cleared outside are both noticed.
    for (size_t i = 0; i < video().size(); i += 2) {
      video()[i] = 'x';
      video()[i + 1] = 0x4F;
    }
    int16_t attribute = c.attribute, top = c.top, left = c.left, bottom = c.bottom, right = c.right;
    ClearWindow(attribute, top, left, bottom, right);
    for (int r = 1; r <= 25; ++r) {
      for (int col = 1; col <= 80; ++col) {
        bool inside = r >= c.top && r <= c.bottom && col >= c.left && col <= c.right;
        size_t offset = static_cast<size_t>(((r - 1) * 80 + col - 1) * 2);
        // ASSERT stops at the first wrong cell instead of reporting up to 2,000 of them.
        ASSERT_EQ(video()[offset], inside ? ' ' : 'x') << "row " << r << " column " << col;
        ASSERT_EQ(video()[offset + 1], inside ? c.attribute : 0x4F)
            << "row " << r << " column " << col;
      }
    }
    pc::ScreenState screen = machine().Screen();
    // The screen state counts from 0 and the window from 1: a window starting at row 3, column 2
    // leaves the cursor at 2, 1.
    EXPECT_EQ(screen.cursor_row, c.top - 1);
    EXPECT_EQ(screen.cursor_col, c.left - 1);
  }
}

// On the colour adapter each cell is touched with interrupts held off until it is done; their
// return lets a key typed meanwhile into the buffer. The monochrome adapter needs no such wait.
TEST_P(VideoOnBothAdapters, OnlyColourCellsWaitForARetraceWithInterruptsOff) {
  pc_->host.Press(0x1579);
  std::string text = "x";
  int16_t page = 0, row = 1, column = 1, attribute = 0x07;
  PrintAt(text, page, row, column, attribute);
  // The buffer is empty while head and tail are equal, so a difference means that the key got in
  // during PrintAt.
  bool key_taken_in = memory().Read16(pc::bda::kSegment, pc::bda::kKeyHead) !=
                      memory().Read16(pc::bda::kSegment, pc::bda::kKeyTail);
  EXPECT_EQ(key_taken_in, !GetParam());
  EXPECT_TRUE(machine().interrupts_enabled);
}

INSTANTIATE_TEST_SUITE_P(Adapters, VideoOnBothAdapters, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& adapter) {
                           // The result becomes part of the test's name, so it must be unique and
                           // free of blanks and punctuation.
                           return std::string(adapter.param ? "Monochrome" : "Colour");
                         });

TEST(VideoSegment, IsFoundAtTheFirstAccessAndKeptForTheRun) {
  pc::test::VirtualHost host;
  pc::Machine m(host);
  ForgetVideoSegment();
  std::string text = "A";
  int16_t page = 0, row = 1, column = 1, attribute = 0x07;
  PrintAt(text, page, row, column, attribute);
  // The equipment word now names a monochrome adapter; the run keeps the colour segment.
  m.memory().Write16(pc::bda::kSegment, pc::bda::kEquipment, pc::bda::kEquipVideoMono);
  text = "B";
  column = 2;
  PrintAt(text, page, row, column, attribute);
  EXPECT_EQ(m.memory().Read8(pc::kColorSegment, 2), 'B');
  EXPECT_EQ(m.memory().Read8(pc::kMonoSegment, 2), ' ');

  // A program started on another machine finds the segment afresh.
  {
    // PrintAt goes to the machine built last. This one ends with the block, after which printing
    // reaches m again.
    pc::test::VirtualHost mono_host;
    mono_host.monochrome = true;
    pc::Machine mono(mono_host);
    text = "C";
    PrintAt(text, page, row, column, attribute);
    EXPECT_EQ(mono.memory().Read8(pc::kMonoSegment, 2), 'C');
  }

  // Back on the first machine, the segment is found afresh: the equipment word says monochrome.
  text = "D";
  PrintAt(text, page, row, column, attribute);
  EXPECT_EQ(m.memory().Read8(pc::kMonoSegment, 2), 'D');

  // The start of a run finds it afresh on the same machine too.
  m.memory().Write16(pc::bda::kSegment, pc::bda::kEquipment, pc::bda::kEquipVideoColor80);
  // Without this call 'E' would go to the monochrome memory found for 'D', although the equipment
  // word has changed back.
  ForgetVideoSegment();
  text = "E";
  PrintAt(text, page, row, column, attribute);
  EXPECT_EQ(m.memory().Read8(pc::kColorSegment, 2), 'E');
}

TEST(VideoSegment, PrintingTakesTheTerminalOverAndLeavesInterruptsOn) {
  pc::test::VirtualHost host;
  pc::Machine m(host);
  ForgetVideoSegment();
  std::string text = "Hello";
  int16_t page = 0, row = 12, column = 30, attribute = 0x0F;
  PrintAt(text, page, row, column, attribute);
  m.Present();
  EXPECT_TRUE(host.taken_over);
  EXPECT_TRUE(m.interrupts_enabled);
}

}  // namespace
}  // namespace packdesk
