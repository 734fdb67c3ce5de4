// SPDX-License-Identifier: MIT
#include "lister/box.h"

#include <string>

#include "lister/exit_status.h"
#include "lister/output.h"
#include "lister/text.h"
#include "pc/bios/timer.h"
#include "pc/dos/process.h"
#include "pc/hw/ports.h"

namespace pakscan {

namespace {

// Code page 437 line characters of the box.
constexpr char kUpperLeft = '\xDA';   // 218
constexpr char kUpperRight = '\xBF';  // 191
constexpr char kLowerLeft = '\xC0';   // 192
constexpr char kLowerRight = '\xD9';  // 217
constexpr char kHorizontal = '\xC4';  // 196
constexpr char kVertical = '\xB3';    // 179

constexpr uint8_t kTimer2SquareWave = 0xB6;  // port 43h: channel 2, low then high byte, mode 3
constexpr uint32_t kTimerClockHz = 1193181;  // the timer's input clock
constexpr uint32_t kBeepHz = 560;
constexpr uint16_t kBeepDivisor = kTimerClockHz / kBeepHz;  // 2130
constexpr int kBeepMs = 50;

// Sets timer channel 2 to a square wave, connects it to the speaker, waits, and disconnects it
// again.
void Beep() {
  pc::Out(pc::kPortTimerControl, kTimer2SquareWave);
  // The low byte goes first, as the control word announced: 2130 is 0x0852, so 0x52 is sent and
  // then 0x08.
  pc::Out(pc::kPortTimer2, static_cast<uint8_t>(kBeepDivisor & 0xFF));
  pc::Out(pc::kPortTimer2, static_cast<uint8_t>(kBeepDivisor >> 8));
  // The port is read and written back so that its other bits keep their values, here and when the
  // speaker is turned off.
  pc::Out(pc::kPortSystemControl,
          static_cast<uint8_t>(pc::In(pc::kPortSystemControl) | pc::kSpeakerOn));
  // The timer sounds on by itself; this wait alone sets the length of the tone.
  pc::bios::Delay(kBeepMs);
  pc::Out(pc::kPortSystemControl,
          static_cast<uint8_t>(pc::In(pc::kPortSystemControl) & ~pc::kSpeakerOn));
}

}  // namespace

void ShowBox(std::string_view text, bool beep) {
  // One blank on each side of the text: "ERROR: x" has 8 characters, so w is 10 and each line is
  // 12 wide with its corners.
  size_t w = text.size() + 2;
  Out.WriteLine(kUpperLeft + std::string(w, kHorizontal) + kUpperRight);
  // The braces make a string of these two characters; parentheses would take the first as a repeat
  // count.
  Out.WriteLine(std::string{kVertical, ' '}.append(text).append({' ', kVertical}));
  Out.WriteLine(kLowerLeft + std::string(w, kHorizontal) + kLowerRight);
  if (beep) Beep();
}

// Beep waits out its tone inside ShowBox, so the speaker is off again before Terminate ends the
// program.
void FatalError(std::string_view message) {
  Out.Write("\r\n\r\n");
  ShowBox(Concat({"ERROR: ", message}), true);
  Out.Write("\r\n\r\n");
  pc::dos::Terminate(kExitError);
}

}  // namespace pakscan
