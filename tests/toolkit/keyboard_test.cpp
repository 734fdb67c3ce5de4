// SPDX-License-Identifier: MIT
// Type-ahead stuffing, key polling, pauses by the tick counter and the initial video mode.
#include "toolkit/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/bios/keyboard.h"
#include "pc/hw/bda.h"
#include "pc/machine.h"
#include "tests/support/test_pc.h"
#include "tests/support/virtual_host.h"

namespace packdesk {
namespace {

using namespace pc::bda;

// Builds a virtual host and a machine on it for each test. StuffKeys, PollKey and the BIOS calls
// take no machine argument; they work on the machine that exists at the time, and the tests then
// look into its memory.
class KeyboardTest : public testing::Test {
 protected:
  pc::Memory& memory() { return machine_.memory(); }

  std::vector<uint16_t> Waiting() { return pc::test::WaitingKeys(machine_); }

  // Keys typed earlier and not yet read, with the buffer's head moved on past its first slots,
  // as after a program that read some keys.
  void TypeAhead(const std::vector<uint16_t>& words) {
    // Equal head and tail mean an empty buffer. Starting both 10 bytes in, which is five two-byte
    // key words, makes a later head at kKeyBuffer proof that StuffKeys moved it back.
    memory().Write16(kSegment, kKeyHead, kKeyBuffer + 10);
    memory().Write16(kSegment, kKeyTail, kKeyBuffer + 10);
    for (uint16_t w : words) pc::bios::StoreKey({w, 0});
  }

  // Declared before machine_, which is built on it: members are constructed in this order and
  // destroyed in reverse, so the host outlives the machine.
  pc::test::VirtualHost host_;
  pc::Machine machine_{host_};
};

TEST_F(KeyboardTest, StuffKeysReplacesTheWaitingKeys) {
  const std::vector<uint16_t> earlier{0x1E61, 0x3062, 0x2E63};
  std::vector<uint16_t> fifteen;
  for (uint16_t i = 0; i < 15; ++i) fifteen.push_back(static_cast<uint16_t>('a' + i));
  struct Case {
    std::string name, text;
    std::vector<uint16_t> expected;
  };
  // A nonzero byte becomes the low half of a word with a zero high half, so 'O' gives 0x004F. A
  // zero byte takes the next byte as the high half, so 00h 3Bh is the single key 0x3B00. Texts
  // with zero bytes need an explicit length, because a std::string built from a bare literal stops
  // at the first zero.
  const Case cases[] = {
      {"O and Enter", "O\r", {0x004F, 0x000D}},
      {"empty text", "", earlier},
      {"F1 as a zero-byte pair", std::string("\0\x3B", 2), {0x3B00}},
      {"pairs among characters",
       std::string("N\0\x3B\r\0\x44", 6),
       {0x004E, 0x3B00, 0x000D, 0x4400}},
      {"a pair of zero bytes", std::string("\0\0", 2), {0x0000}},
      {"high characters", "\x82\xFF", {0x0082, 0x00FF}},
      {"fifteen keys fill the buffer", "abcdefghijklmno", fifteen},
      {"sixteen keys are refused", "abcdefghijklmnop", earlier},
      {"a lone zero byte at the end is refused", std::string("Y\0", 2), earlier},
      {"a lone zero byte alone is refused", std::string("\0", 1), earlier},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TypeAhead(earlier);
    std::string text = c.text;
    StuffKeys(text);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(Waiting(), c.expected);
    EXPECT_TRUE(machine_.interrupts_enabled);
    // Only replaced buffers start again at the first slot. Comparing with the earlier keys picks
    // them out, since no stuffed result in the table equals that list.
    if (c.expected != earlier) {
      EXPECT_EQ(memory().Read16(kSegment, kKeyHead), kKeyBuffer);
    }
  }
}

TEST_F(KeyboardTest, StuffedKeysAreReadBeforeAKeyTypedMeanwhile) {
  host_.Press(0x1579);  // typed while the buffer is rewritten, taken in afterwards
  std::string text = "O\r";
  StuffKeys(text);
  EXPECT_EQ(Waiting(), (std::vector<uint16_t>{0x004F, 0x000D, 0x1579}));
  EXPECT_EQ(pc::bios::ReadKey(), 0x004F);
  EXPECT_EQ(pc::bios::ReadKey(), 0x000D);
  EXPECT_EQ(pc::bios::ReadKey(), 0x1579);
}

// The two BIOS data bytes a test writes before polling. The last row below has the enhanced flag
// set and still counts as standard, because its Alt-keypad byte is 7 rather than 0.
struct Keyboard {
  const char* name;
  uint8_t status;
  uint8_t alt_keypad;
};
// Enhanced services: a 101/102-key keyboard with no Alt-keypad entry going on; else standard.
const Keyboard kKeyboards[] = {
    {"enhanced", kEnhancedKeyboard, 0},
    {"standard (84-key keyboard)", 0, 0},
    {"standard (Alt-keypad entry)", kEnhancedKeyboard, 7},
};

TEST_F(KeyboardTest, PollKeyTakesOneKeyWithoutWaiting) {
  struct Case {
    const char* name;
    uint16_t word;
    uint8_t shift_typed;
    int16_t shift, scan, character;
  };
  // The high byte is the scan code and the low byte the character: 0x1579 gives 15h = 21 and 79h =
  // 121. Two rows depart from that: a low byte of E0h is reported as character 0, and word 0 as
  // scan code 70, which keeps it apart from the zeros of an empty buffer.
  const Case cases[] = {
      {"y", 0x1579, 0, 0, 21, 121},
      {"Shift-Y", 0x1559, kShiftLeft, kShiftLeft, 21, 89},
      {"Esc", 0x011B, 0, 0, 1, 27},
      {"Ctrl-Break's key word 0", 0x0000, kShiftCtrl, kShiftCtrl, 70, 0},
      {"grey cursor up", 0x48E0, 0, 0, 72, 0},
      {"F1", 0x3B00, kShiftAlt | kShiftRight, kShiftAlt | kShiftRight, 59, 0},
  };
  for (const Keyboard& k : kKeyboards) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << " on the " << k.name << " services");
      memory().Write8(kSegment, kKeyboardStatus, k.status);
      memory().Write8(kSegment, kAltKeypad, k.alt_keypad);
      host_.Press(c.word, c.shift_typed);
      int16_t shift = -1, scan = -1, character = -1;
      PollKey(shift, scan, character);
      EXPECT_EQ(shift, c.shift);
      EXPECT_EQ(scan, c.scan);
      EXPECT_EQ(character, c.character);
      EXPECT_TRUE(Waiting().empty()) << "the key is removed";
    }
  }
}

TEST_F(KeyboardTest, PollKeyOnAnEmptyBufferGivesZerosAtOnce) {
  for (const Keyboard& k : kKeyboards) {
    SCOPED_TRACE(k.name);
    memory().Write8(kSegment, kKeyboardStatus, k.status);
    memory().Write8(kSegment, kAltKeypad, k.alt_keypad);
    host_.Press(0x1579);
    host_.Press(0x3177, 0);
    int16_t shift = -1, scan = -1, character = -1;
    PollKey(shift, scan, character);
    EXPECT_EQ(character, 'y');
    PollKey(shift, scan, character);
    EXPECT_EQ(character, 'w');
    EXPECT_EQ(scan, 0x31);
    // Both keys are gone by now, and scan and character still hold those of 'w', so the next poll
    // has to write the zeros itself.
    uint32_t before = host_.ticks;
    PollKey(shift, scan, character);
    EXPECT_EQ(shift, 0);
    EXPECT_EQ(scan, 0);
    EXPECT_EQ(character, 0);
    EXPECT_LT(host_.ticks - before, 5u) << "no waiting";
  }
}

class PauseTest : public testing::Test {
 protected:
  // Ticks that passed on the virtual clock during a pause started at the given time.
  uint32_t TicksOfPause(int hours, int minutes, int seconds, uint16_t length) {
    host_.SetTime(hours, minutes, seconds);
    uint32_t start = host_.ticks;
    Pause(length);
    // The tick counter restarts at midnight, so a day is added before the unsigned subtraction and
    // taken off again by the remainder. A pause from 50 ticks before midnight to tick 41 gives 50
    // + 41 = 91. This holds for pauses shorter than a day.
    return (host_.ticks + kTicksPerDay - start) % kTicksPerDay;
  }

  pc::test::VirtualHost host_;
  pc::Machine machine_{host_};
};

TEST_F(PauseTest, CountsEighteenPointTwoTicksASecondAcrossMidnight) {
  // The clock moves only as far as the waiting between two reads: the pause is exact.
  host_.ticks_per_read = 0;
  struct Case {
    int hours, minutes, seconds;
    uint16_t length;
    uint32_t ticks;
  };
  // Expected ticks are 18 a second plus one for every full five seconds: 5 gives 90 + 1 = 91, 10
  // gives 180 + 2 = 182, and 4 gives 72, the fraction of 72.8 being dropped.
  const Case cases[] = {
      {12, 0, 0, 0, 0},    {12, 0, 0, 1, 18},     {12, 0, 0, 5, 91},
      {23, 59, 57, 5, 91}, {23, 59, 59, 10, 182}, {0, 0, 0, 4, 72},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.length << " seconds from " << c.hours << ":" << c.minutes
                                    << ":" << c.seconds);
    EXPECT_EQ(TicksOfPause(c.hours, c.minutes, c.seconds, c.length), c.ticks);
  }
}

TEST_F(PauseTest, EndsOnTimeWhenTheClockJumps) {
  struct Case {
    int hours, minutes, seconds;
    uint16_t length;
    uint32_t ticks_per_read, at_least;
  };
  // Each read moves the clock on by ticks_per_read, so it can step over the exact final tick; the
  // pause must also end when that tick has been passed. The largest length, 65535, needs 1,179,630
  // + 13,107 = 1,192,737 ticks, far more than 16 bits hold.
  const Case cases[] = {
      {12, 0, 0, 5, 1, 91},
      {23, 59, 58, 5, 1, 91},
      {23, 59, 58, 5, 7, 91},
      {20, 0, 0, 65535, 1000, 18 * 65535 + 13107},  // 18 hours, through midnight
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.length << " seconds from " << c.hours << ":" << c.minutes << ":" << c.seconds
                 << ", " << c.ticks_per_read << " ticks a read");
    host_.ticks_per_read = c.ticks_per_read;
    uint32_t ticks = TicksOfPause(c.hours, c.minutes, c.seconds, c.length);
    EXPECT_GE(ticks, c.at_least);
    EXPECT_LE(ticks, c.at_least + 2 * c.ticks_per_read + 2);
  }
}

TEST(VideoMode, GivesBitsFourAndFiveOfTheEquipmentWord) {
  struct Case {
    uint16_t equipment;
    int16_t mode;
  };
  // The other bits must not matter: 0xFFCF has all of them set and gives 0, while 0x4061 has 10b
  // in bits 5 and 4 and gives 2.
  const Case cases[] = {{0x0030, 3}, {0x0020, 2}, {0x0010, 1}, {0x0000, 0},
                        {0xFFCF, 0}, {0x4061, 2}, {0x003F, 3}};
  pc::test::VirtualHost host;
  pc::Machine m(host);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "equipment word " << std::hex << c.equipment);
    m.memory().Write16(kSegment, kEquipment, c.equipment);
    int16_t mode = -1;
    VideoMode(mode);
    EXPECT_EQ(mode, c.mode);
  }
}

TEST(VideoMode, MonochromeAdapterGivesThreeColourAdapterTwo) {
  for (bool mono : {true, false}) {
    pc::test::VirtualHost host;
    host.monochrome = mono;
    pc::Machine m(host);
    int16_t mode = -1;
    VideoMode(mode);
    EXPECT_EQ(mode, mono ? 3 : 2);
  }
}

}  // namespace
}  // namespace packdesk
