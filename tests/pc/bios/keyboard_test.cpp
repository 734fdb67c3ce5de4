// SPDX-License-Identifier: MIT
// The type-ahead buffer as a program and the BIOS both see it, and how typed keys get into it.
#include "pc/bios/keyboard.h"

#include <gtest/gtest.h>

#include "pc/host/keymap.h"
#include "pc/hw/bda.h"
#include "pc/hw/cpu.h"
#include "tests/support/test_pc.h"

namespace pc::bios {
namespace {

using test::TestPc;
using test::WaitingKeys;

// Drives the key buffer from three sides: words written straight into BIOS data memory, StoreKey,
// and keys typed at the virtual host. The reading services then have to agree with the head and
// tail words kept in that memory. Host keys reach the buffer through Housekeeping, Sti or a
// reading service, and the host counts the beeps for keys that found no room.
TEST(Keyboard, ProgramRewrittenHeadAndTailAreWhatTheBiosReads) {
  TestPc pc;
  Memory& mem = pc.machine.memory();
  // A program stuffs two keys itself, the way the front end's key stuffing does.
  mem.Write16(bda::kSegment, bda::kKeyHead, bda::kKeyBuffer);
  // The tail is the offset just past the last key: two words of two bytes each make 4.
  mem.Write16(bda::kSegment, bda::kKeyTail, bda::kKeyBuffer + 4);
  mem.Write16(bda::kSegment, bda::kKeyBuffer, 'O');
  mem.Write16(bda::kSegment, bda::kKeyBuffer + 2, '\r');
  EXPECT_EQ(PeekKey(), uint16_t{'O'});
  EXPECT_EQ(ReadKey(), uint16_t{'O'});
  EXPECT_EQ(ReadKey(), uint16_t{'\r'});
  EXPECT_FALSE(PeekKey().has_value());
  EXPECT_EQ(mem.Read16(bda::kSegment, bda::kKeyHead), mem.Read16(bda::kSegment, bda::kKeyTail));
}

TEST(Keyboard, BufferWrapsFromItsLastSlotToItsFirstForProgramAndBiosAlike) {
  TestPc pc;
  Memory& mem = pc.machine.memory();
  // 3Ah and 3Ch are the last two slots, so the third key, c, goes back at the buffer's start.
  mem.Write16(bda::kSegment, bda::kKeyHead, 0x3A);
  mem.Write16(bda::kSegment, 0x3A, 'a');
  mem.Write16(bda::kSegment, 0x3C, 'b');
  mem.Write16(bda::kSegment, bda::kKeyBuffer, 'c');
  mem.Write16(bda::kSegment, bda::kKeyTail, bda::kKeyBuffer + 2);
  ASSERT_TRUE(StoreKey({'d', 0}));
  // d went into the slot the tail named, kKeyBuffer + 2, and moved the tail two bytes on.
  EXPECT_EQ(mem.Read16(bda::kSegment, bda::kKeyTail), bda::kKeyBuffer + 4);
  EXPECT_EQ(WaitingKeys(pc.machine), (std::vector<uint16_t>{'a', 'b', 'c', 'd'}));
  for (uint16_t want : {'a', 'b', 'c', 'd'}) EXPECT_EQ(ReadKey(), want);
  EXPECT_EQ(mem.Read16(bda::kSegment, bda::kKeyHead), bda::kKeyBuffer + 4);
}

TEST(Keyboard, FullBufferDropsTheSixteenthKeyWithABeep) {
  TestPc pc;
  // Sixteen slots hold 15 keys, because a completely filled ring would have head equal to tail,
  // which means empty.
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(StoreKey({static_cast<uint16_t>('a' + i), 0}));
  EXPECT_FALSE(StoreKey({'z', 0}));
  EXPECT_EQ(pc.host.bells, 1);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(ReadKey(), 'a' + i);
}

TEST(Keyboard, TypedKeysEnterAtServiceCallsAndWhenInterruptsAreEnabledAgain) {
  TestPc pc;
  test::Type(pc.host, "yN");
  Cli();
  pc.machine.Housekeeping();  // what every service call does first
  EXPECT_TRUE(WaitingKeys(pc.machine).empty()) << "the keyboard interrupt waits for Sti";
  Sti();
  // The scan code is in the high byte and the character in the low one: 15h with 79h, y.
  EXPECT_EQ(WaitingKeys(pc.machine), (std::vector<uint16_t>{0x1579, 0x314E}));
  EXPECT_EQ(ShiftFlags() & bda::kShiftLeft, bda::kShiftLeft) << "N was typed with Shift";

  test::Type(pc.host, "abcdefghijklmnopq");  // 17 more keys: 13 fit beside the two waiting
  pc.machine.Housekeeping();
  EXPECT_EQ(WaitingKeys(pc.machine).size(), 15u);
  // 17 - 13 = 4 keys were dropped, with one beep each.
  EXPECT_EQ(pc.host.bells, 4);
}

TEST(Keyboard, StandardServicesGiveGreyKeysAsOrdinaryExtendedKeys) {
  struct Case {
    uint16_t typed, standard, enhanced;
  };
  // The standard services turn a low byte of E0h into 0, as 48E0h becomes 4800h, but leave it when
  // the high byte is 0.
  const Case cases[] = {
      {keys::kUp, 0x4800, 0x48E0}, {keys::kDel, 0x5300, 0x53E0}, {keys::F(0), 0x3B00, 0x3B00},
      {0x00E0, 0x00E0, 0x00E0},  // the character α typed on the keypad stays itself
      {0x0085, 0x0085, 0x0085},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("key word " + std::to_string(c.typed));
    TestPc pc;
    // Pressed twice, since ReadKey removes the first before the enhanced calls look.
    pc.host.Press(c.typed);
    pc.host.Press(c.typed);
    EXPECT_EQ(PeekKey(), c.standard);
    EXPECT_EQ(ReadKey(), c.standard);
    EXPECT_EQ(PeekKeyEnhanced(), c.enhanced);
    EXPECT_EQ(ReadKeyEnhanced(), c.enhanced);
  }
}

TEST(Keyboard, CtrlCAndCtrlBreakLeaveTheirKeyAndABreakForDos) {
  for (uint16_t word : {uint16_t{0x2E03}, kKeyCtrlBreak}) {
    TestPc pc;
    pc.host.Press(word, bda::kShiftCtrl);
    EXPECT_EQ(ReadKey(), word);
    EXPECT_TRUE(pc.machine.break_pending);
  }
}

TEST(Keyboard, WaitingForAKeyLetsTheClockRunInsteadOfSpinning) {
  TestPc pc;
  pc.host.idle_limit_ms = 2'000;
  test::PutText(pc.machine, 1, 1, "Press a key");
  uint32_t before = pc.host.ticks;
  EXPECT_THROW(ReadKey(), pc::test::VirtualHost::KeyStarved);
  // At about 18.2 ticks a second, two seconds make 36.4.
  EXPECT_GE(pc.host.ticks - before, 36u) << "about two seconds of waiting passed";
  EXPECT_GE(pc.host.presents, 1) << "the screen was shown before the wait";
  EXPECT_TRUE(pc.host.taken_over);
}

}  // namespace
}  // namespace pc::bios
