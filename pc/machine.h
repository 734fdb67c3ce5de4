// SPDX-License-Identifier: MIT
// The emulated PC, one per process: memory, ports, interrupt vectors and the host it maps onto.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "pc/host/host.h"
#include "pc/hw/cpu.h"
#include "pc/hw/memory.h"
#include "pc/hw/ports.h"

namespace pc {

namespace dos {
struct DosState;
}

// Thrown when the running program ends (DOS function 4Ch and every other ending); the
// program's entry point catches it and returns the code to the host.
struct ProgramExit {
  uint8_t code;
};

class Machine {
 public:
  // Builds a PC in its power-on state on the given host and makes it the current one.
  explicit Machine(Host& host);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  static Machine& Current();

  Memory& memory() { return memory_; }
  const Memory& memory() const { return memory_; }
  PortState& ports() { return ports_; }
  Host& host() { return host_; }
  dos::DosState& dos() { return *dos_; }

  IsrPtr vector(uint8_t number) const { return vectors_[number]; }
  void set_vector(uint8_t number, IsrPtr handler) { vectors_[number] = handler; }
  bool interrupts_enabled = true;

  // What happens between two instructions on a real PC: typed keys enter the type-ahead buffer,
  // the timer tick count moves on. Run at every BIOS and DOS service call and at Sti.
  // Waits up to wait_ms for a key when none is waiting.
  void Housekeeping(int wait_ms = 0);
  // Set when Ctrl-C or Ctrl-Break was typed; DOS checks and clears it.
  bool break_pending = false;

  // The text video segment the adapter shows: B000h for monochrome, else B800h.
  uint16_t DisplaySegment() const;
  bool taken_over() const { return taken_over_; }
  // Takes the terminal over for full-screen drawing (first direct screen access). When the host
  // cannot show the screen, tells the user why and ends the program.
  void TakeOver();
  // A moment the user can look: draws what changed.
  void Present();
  // The current screen, as the display shows it.
  ScreenState Screen() const;
  // DOS console output (code page 437): through the teletype once the screen is taken over,
  // else straight to the line terminal.
  void ConsoleWrite(std::string_view cp437);
  // Ends the program: throws ProgramExit, which the program's entry point turns into its status.
  [[noreturn]] void Exit(uint8_t code);

  // The program's command tail as DOS hands it over (code page 437, without the final CR),
  // its environment, and the host path of the program that runs.
  std::string command_tail;
  std::map<std::string, std::string> environment;
  std::string program_path;

 private:
  Host& host_;
  Memory memory_;
  PortState ports_;
  std::array<IsrPtr, 256> vectors_{};
  std::unique_ptr<dos::DosState> dos_;
  uint32_t last_ticks_ = 0;
  bool taken_over_ = false;
  bool takeover_refused_ = false;  // the terminal could not show the screen: line output only
  Machine* previous_ = nullptr;
};

}  // namespace pc
