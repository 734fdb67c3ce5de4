// SPDX-License-Identifier: MIT
// The CRT status port, the speaker ports and the interrupt flag.
#include "pc/hw/ports.h"

#include <gtest/gtest.h>

#include "pc/hw/cpu.h"
#include "tests/support/test_pc.h"

namespace pc {
namespace {

// Both loops draw on one budget of ten counted reads, so a status bit stuck at either value ends
// in a failed expectation instead of a hang.
TEST(Ports, WaitsForAndOutOfARetraceAlwaysEndOnEitherAdapter) {
  for (bool mono : {false, true}) {
    SCOPED_TRACE(mono ? "monochrome, 3BAh" : "colour, 3DAh");
    test::TestPc pc(mono);
    uint16_t status = mono ? 0x3BA : 0x3DA;
    // A round that passes ends having seen the bit set, so the next must see it clear and then set
    // again.
    for (int round = 0; round < 3; ++round) {
      int reads = 0;
      while ((In(status) & kCrtRetrace) != 0 && reads < 10) ++reads;  // wait for no retrace
      while ((In(status) & kCrtRetrace) == 0 && reads < 10) ++reads;  // wait for a retrace
      EXPECT_LT(reads, 10);
    }
  }
}

TEST(Ports, SwitchingTheSpeakerOnRingsTheBellOnce) {
  test::TestPc pc;
  Out(kPortTimerControl, 0xB6);
  // The divisor goes through an 8-bit port in two writes, low byte first: 2130 is 0x0852, so 0x52
  // and then 0x08.
  Out(kPortTimer2, 2130 & 0xFF);
  Out(kPortTimer2, 2130 >> 8);
  EXPECT_EQ(pc.machine.ports().timer2_divisor, 2130);
  Out(kPortSystemControl, static_cast<uint8_t>(In(kPortSystemControl) | kSpeakerOn));
  Out(kPortSystemControl, static_cast<uint8_t>(In(kPortSystemControl) | kSpeakerOn));
  EXPECT_EQ(pc.host.bells, 1) << "a speaker that is on already does not ring again";
  Out(kPortSystemControl, static_cast<uint8_t>(In(kPortSystemControl) & ~kSpeakerOn));
  Out(kPortSystemControl, 0x01);  // the gate alone makes no sound
  EXPECT_EQ(pc.host.bells, 1);
  // The speaker was switched off above, so this is a new change from off to on and rings again.
  Out(kPortSystemControl, kSpeakerOn);
  EXPECT_EQ(pc.host.bells, 2);
  EXPECT_TRUE(pc.host.console.empty()) << "nothing goes to standard output";
}

TEST(Ports, InterruptsCanBeDisabledAndEnabled) {
  test::TestPc pc;
  EXPECT_TRUE(InterruptsEnabled());
  Cli();
  EXPECT_FALSE(InterruptsEnabled());
  Sti();
  EXPECT_TRUE(InterruptsEnabled());
}

}  // namespace
}  // namespace pc
