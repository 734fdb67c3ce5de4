// SPDX-License-Identifier: MIT
// I/O ports the programs touch: the CRT status port and the PC speaker (timer channel 2, port 61h).
#pragma once

#include <cstdint>

namespace pc {

inline constexpr uint16_t kPortTimer2 = 0x42;         // timer channel 2 counter (speaker pitch)
inline constexpr uint16_t kPortTimerControl = 0x43;   // timer mode/command register
inline constexpr uint16_t kPortSystemControl = 0x61;  // bit 0 timer 2 gate, bit 1 speaker data
inline constexpr uint16_t kCrtStatusOffset = 6;       // CRT status = CRT base port + 6
inline constexpr uint8_t kCrtRetrace = 0x01;          // status bit 0: display in retrace
inline constexpr uint8_t kSpeakerOn = 0x03;           // port 61h bits that make the speaker sound

// The state behind the ports, kept by the machine.
struct PortState {
  uint8_t crt_status = 0;         // toggles at each read so that a wait for a retrace ends
  uint8_t system_control = 0;     // last value written to port 61h
  uint8_t timer_mode = 0;         // last mode byte written to port 43h
  uint16_t timer2_divisor = 0;    // channel 2 divisor, assembled low byte then high byte
  bool timer2_high_next = false;  // the next write to port 42h is the high byte
  int speaker_starts = 0;         // how often the speaker was switched on
};

uint8_t In(uint16_t port);
void Out(uint16_t port, uint8_t value);

}  // namespace pc
