// SPDX-License-Identifier: MIT
#include "pc/exec/child_screen.h"

#include <vterm.h>

#include <array>
#include <cstring>

#include "pc/host/cp437.h"
#include "pc/hw/bda.h"

namespace pc::exec {

namespace {

// Turns a child's terminal output into character and attribute bytes in the PC's text memory. Feed
// passes the bytes to libvterm, which calls back into ScreenCallbacks; these keep the current pen
// and change the cells directly, while replies to the child's queries leave through answer_. The
// cursor stays inside libvterm until StoreCursor copies it to the BIOS data area, so callers do
// that before they show the screen.
constexpr uint8_t kBright = 0x08;      // attribute bit 3: bright foreground
constexpr uint8_t kBlinking = 0x80;    // attribute bit 7: blinking
constexpr uint8_t kForeground = 0x0F;  // attribute bits 0-3
constexpr uint8_t kBackground = 0x70;  // attribute bits 4-6
constexpr uint8_t kUnknown = '?';      // a character without a code page 437 form

// SGR colour numbers 0-7 (black, red, green, yellow, blue, magenta, cyan, white) as PC colours,
// whose bits are blue 0, green 1, red 2.
constexpr std::array<uint8_t, 8> kSgrToPc{0, 4, 2, 6, 1, 5, 3, 7};

struct Rgb {
  int red, green, blue;
};
// The 16 colours of the PC text screen.
constexpr std::array<Rgb, 16> kPcColours{{{0x00, 0x00, 0x00},
                                          {0x00, 0x00, 0xAA},
                                          {0x00, 0xAA, 0x00},
                                          {0x00, 0xAA, 0xAA},
                                          {0xAA, 0x00, 0x00},
                                          {0xAA, 0x00, 0xAA},
                                          {0xAA, 0x55, 0x00},
                                          {0xAA, 0xAA, 0xAA},
                                          {0x55, 0x55, 0x55},
                                          {0x55, 0x55, 0xFF},
                                          {0x55, 0xFF, 0x55},
                                          {0x55, 0xFF, 0xFF},
                                          {0xFF, 0x55, 0x55},
                                          {0xFF, 0x55, 0xFF},
                                          {0xFF, 0xFF, 0x55},
                                          {0xFF, 0xFF, 0xFF}}};

// A colour the pen chose, as the nearest PC colour; nothing for the terminal's default colour.
std::optional<uint8_t> PcColour(const VTermState* state, VTermColor colour) {
  // With no colour from the pen, the cell keeps the one it already has on the screen.
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return std::nullopt;
  }
  // Bit 3 means bright in both numberings, so only the low three bits are mapped: 9, bright red,
  // has low bits 1, which become 4, and gives 12.
  if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
    uint8_t index = colour.indexed.idx;
    return static_cast<uint8_t>(kSgrToPc[index & 7] | (index & kBright));
  }
  // Palette entries from 16 on and direct RGB colours both end up as RGB here; only the local copy
  // is converted.
  vterm_state_convert_color_to_rgb(state, &colour);
  uint8_t best = 0;
  int best_distance = 0;
  for (uint8_t i = 0; i < kPcColours.size(); ++i) {
    int dr = kPcColours[i].red - colour.rgb.red, dg = kPcColours[i].green - colour.rgb.green,
        db = kPcColours[i].blue - colour.rgb.blue;
    int distance = dr * dr + dg * dg + db * db;
    // On a tie the lower colour number stays. Grey 128,128,128 is 5547 from colour 8 and 5292 from
    // colour 7, so it becomes 7.
    if (i == 0 || distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return best;
}

// The attribute of a cell the pen writes a character into.
uint8_t WrittenAttribute(const ChildScreen::Pen& pen, uint8_t attribute) {
  if (pen.foreground)
    attribute = static_cast<uint8_t>((attribute & ~kForeground) | *pen.foreground);
  // Only three bits fit, as bit 7 is blinking: a bright background such as 12 is stored as 4.
  if (pen.background) {
    attribute = static_cast<uint8_t>((attribute & ~kBackground) | (*pen.background & 7) << 4);
  }
  // Must follow the foreground step, which replaces bit 3 along with the colour.
  if (pen.bold) attribute |= kBright;
  if (pen.blink) attribute |= kBlinking;
  if (pen.reverse) {
    // Swaps the two three-bit colours and leaves bright and blinking in place: 0x1E becomes 0x69.
    attribute = static_cast<uint8_t>((attribute & (kBright | kBlinking)) | (attribute & 7) << 4 |
                                     (attribute >> 4 & 7));
  }
  return attribute;
}

// The attribute of a cell the pen erases: only a background of its own changes it.
uint8_t ErasedAttribute(const ChildScreen::Pen& pen, uint8_t attribute) {
  if (!pen.background) return attribute;
  return static_cast<uint8_t>((attribute & ~kBackground) | (*pen.background & 7) << 4);
}

}  // namespace

// libvterm's state layer calls these with the ChildScreen as its user data.
struct ScreenCallbacks {
  static ChildScreen& Screen(void* user) { return *static_cast<ChildScreen*>(user); }

  // Only the first code point of a glyph is drawn, so combining marks after it are dropped. The
  // attribute is worked out from the one already in the cell, which supplies whatever the pen
  // leaves open.
  static int PutGlyph(VTermGlyphInfo* info, VTermPos pos, void* user) {
    ChildScreen& s = Screen(user);
    uint8_t* cell = s.Cell(pos.row, pos.col);
    if (!cell) return 1;
    // A double-width character has no code page 437 form; its second cell becomes a blank.
    auto byte = info->width == 1 ? UnicodeToCp437(info->chars[0]) : std::nullopt;
    cell[0] = byte.value_or(kUnknown);
    cell[1] = WrittenAttribute(s.pen_, cell[1]);
    if (info->width > 1) {
      // In the last column there is no second cell, and Cell gives null.
      if (uint8_t* next = s.Cell(pos.row, pos.col + 1)) {
        next[0] = ' ';
        next[1] = WrittenAttribute(s.pen_, next[1]);
      }
    }
    return 1;
  }

  static int MoveRect(VTermRect dest, VTermRect src, void* user) {
    ChildScreen& s = Screen(user);
    int rows = src.end_row - src.start_row;
    auto bytes = static_cast<size_t>(src.end_col - src.start_col) * 2;
    // Source and destination may overlap, so rows are copied in the order that reads each one
    // before it is overwritten: top first when moving up, bottom first when moving down. Overlap
    // within a row is left to memmove.
    bool upwards = dest.start_row <= src.start_row;
    for (int i = 0; i < rows; ++i) {
      int r = upwards ? i : rows - 1 - i;
      std::memmove(s.Cell(dest.start_row + r, dest.start_col),
                   s.Cell(src.start_row + r, src.start_col), bytes);
    }
    return 1;
  }

  static int Erase(VTermRect rect, int /*selective*/, void* user) {
    ChildScreen& s = Screen(user);
    // The end row and end column are exclusive.
    for (int row = rect.start_row; row < rect.end_row; ++row) {
      for (int col = rect.start_col; col < rect.end_col; ++col) {
        uint8_t* cell = s.Cell(row, col);
        cell[0] = ' ';
        cell[1] = ErasedAttribute(s.pen_, cell[1]);
      }
    }
    return 1;
  }

  // Colours are converted once, when the pen changes, rather than for every glyph. Attributes
  // without a case here, such as underline, leave the pen as it was.
  static int SetPenAttr(VTermAttr attr, VTermValue* value, void* user) {
    ChildScreen& s = Screen(user);
    switch (attr) {
      case VTERM_ATTR_BOLD:
        s.pen_.bold = value->boolean != 0;
        break;
      case VTERM_ATTR_BLINK:
        s.pen_.blink = value->boolean != 0;
        break;
      case VTERM_ATTR_REVERSE:
        s.pen_.reverse = value->boolean != 0;
        break;
      case VTERM_ATTR_FOREGROUND:
        s.pen_.foreground = PcColour(s.state_, value->color);
        break;
      case VTERM_ATTR_BACKGROUND:
        s.pen_.background = PcColour(s.state_, value->color);
        break;
      default:
        break;
    }
    return 1;
  }

  static int Bell(void* user) {
    Screen(user).machine_.host().Bell();
    return 1;
  }

  // Runs while Feed is still inside libvterm, and the bytes are only lent for the call, so the
  // receiver has to copy what it keeps.
  static void Output(const char* bytes, size_t length, void* user) {
    Screen(user).answer_(std::string_view(bytes, length));
  }

  // Cursor moves need no callback, since StoreCursor asks the state layer for the position.
  static constexpr VTermStateCallbacks kState{
      .putglyph = PutGlyph,
      .movecursor = nullptr,
      .scrollrect = nullptr,  // libvterm scrolls through moverect and erase
      .moverect = MoveRect,
      .erase = Erase,
      .initpen = nullptr,
      .setpenattr = SetPenAttr,
      .settermprop = nullptr,
      .bell = Bell,
      .resize = nullptr,
      .setlineinfo = nullptr,
  };
};

ChildScreen::ChildScreen(Machine& machine, std::function<void(std::string_view)> answer)
    : machine_(machine), answer_(std::move(answer)), vterm_(vterm_new(kRows, kColumns)) {
  vterm_set_utf8(vterm_, 1);
  state_ = vterm_obtain_state(vterm_);
  // The reset runs before the callbacks are set, so that it does not clear the screen.
  vterm_state_reset(state_, 1);
  vterm_state_set_callbacks(state_, &ScreenCallbacks::kState, this);
  vterm_output_set_callback(vterm_, ScreenCallbacks::Output, this);

  Memory& memory = machine_.memory();
  uint8_t page = memory.Read8(bda::kSegment, bda::kActivePage);
  // The page is chosen once: drawing stays on the one that was active at construction.
  page_ = memory.Video(machine_.DisplaySegment()).subspan(page * kPageBytes, kPageBytes).data();
  // The BIOS keeps one two-byte cursor position for each page.
  cursor_field_ = static_cast<uint16_t>(bda::kCursorPos + 2 * page);
  uint16_t cursor = memory.Read16(bda::kSegment, cursor_field_);
  // Starts the child where the PC's cursor stands. The BIOS word holds row and column from 0, the
  // escape sequence counts from 1: 0x0A05 becomes row 11, column 6.
  Feed("\x1b[" + std::to_string((cursor >> 8) + 1) + ";" + std::to_string((cursor & 0xFF) + 1) +
       "H");
}

ChildScreen::~ChildScreen() {
  // Frees state_ too, which belongs to the vterm.
  vterm_free(vterm_);
}

// The bytes may stop in the middle of an escape sequence; libvterm keeps its place and the next
// call continues it.
void ChildScreen::Feed(std::string_view bytes) {
  vterm_input_write(vterm_, bytes.data(), bytes.size());
}

void ChildScreen::StoreCursor() {
  VTermPos pos;
  vterm_state_get_cursorpos(state_, &pos);
  // Row in the high byte, column in the low one: row 24, column 79 is stored as 0x184F.
  machine_.memory().Write16(bda::kSegment, cursor_field_,
                            static_cast<uint16_t>(pos.row << 8 | pos.col));
}

// Gives the character byte, with the attribute byte right after it, or null outside the screen.
// Row 1, column 2 lies at offset (80 + 2) * 2 = 164 in the page.
uint8_t* ChildScreen::Cell(int row, int column) {
  if (row < 0 || row >= kRows || column < 0 || column >= kColumns) return nullptr;
  return page_ + static_cast<size_t>(row * kColumns + column) * 2;
}

}  // namespace pc::exec
