// SPDX-License-Identifier: MIT
#include "pc/hw/ports.h"

#include "pc/hw/bda.h"
#include "pc/machine.h"

namespace pc {

uint8_t In(uint16_t port) {
  Machine& m = Machine::Current();
  PortState& p = m.ports();
  uint16_t crt = m.memory().Read16(bda::kSegment, bda::kCrtBase);
  if (port == crt + kCrtStatusOffset) {
    // The bit flips before it is returned, so successive reads give 1, 0, 1: a loop waiting for
    // either level ends within two reads.
    p.crt_status ^= kCrtRetrace;
    return p.crt_status;
  }
  if (port == kPortSystemControl) return p.system_control;
  return 0xFF;
}

void Out(uint16_t port, uint8_t value) {
  Machine& m = Machine::Current();
  PortState& p = m.ports();
  switch (port) {
    case kPortTimerControl:
      p.timer_mode = value;
      // A mode write restarts the byte pair, so the next byte to port 42h is the low one. Writing
      // A9h, then 04h, gives divisor 04A9h.
      p.timer2_high_next = false;
      break;
    case kPortTimer2:
      if (p.timer2_high_next) {
        p.timer2_divisor = static_cast<uint16_t>((p.timer2_divisor & 0x00FF) | value << 8);
      } else {
        p.timer2_divisor = static_cast<uint16_t>((p.timer2_divisor & 0xFF00) | value);
      }
      p.timer2_high_next = !p.timer2_high_next;
      break;
    case kPortSystemControl: {
      bool was_on = (p.system_control & kSpeakerOn) == kSpeakerOn;
      p.system_control = value;
      // Only the change to both bits set rings the bell; writing 03h again while it sounds does
      // not.
      if (!was_on && (value & kSpeakerOn) == kSpeakerOn) {
        ++p.speaker_starts;
        m.host().Bell();
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace pc
