// The type-ahead buffer as a program and the BIOS both see it.
#include "pc/bios/keyboard.h"

#include <gtest/gtest.h>

#include "pc/host/virtual_host.h"
#include "pc/hw/bda.h"
#include "pc/machine.h"

namespace pc {
namespace {

TEST(Keyboard, ProgramRewrittenHeadAndTailAreWhatTheBiosReads) {
  VirtualHost host;
  Machine m(host);
  Memory& mem = m.memory();
  // A program stuffs two keys itself, the way the front end's key stuffing does.
  mem.Write16(bda::kSegment, bda::kKeyHead, bda::kKeyBuffer);
  mem.Write16(bda::kSegment, bda::kKeyTail, bda::kKeyBuffer + 4);
  mem.Write16(bda::kSegment, bda::kKeyBuffer, 'O');
  mem.Write16(bda::kSegment, bda::kKeyBuffer + 2, '\r');
  EXPECT_EQ(bios::PeekKey(), uint16_t{'O'});
  EXPECT_EQ(bios::ReadKey(), uint16_t{'O'});
  EXPECT_EQ(bios::ReadKey(), uint16_t{'\r'});
  EXPECT_FALSE(bios::PeekKey().has_value());
  EXPECT_EQ(mem.Read16(bda::kSegment, bda::kKeyHead), mem.Read16(bda::kSegment, bda::kKeyTail));
}

TEST(Keyboard, FullBufferDropsTheSixteenthKeyWithABeep) {
  VirtualHost host;
  Machine m(host);
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(bios::StoreKey({static_cast<uint16_t>('a' + i), 0}));
  EXPECT_FALSE(bios::StoreKey({'z', 0}));
  EXPECT_EQ(host.bells, 1);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(bios::ReadKey(), 'a' + i);
}

}  // namespace
}  // namespace pc
