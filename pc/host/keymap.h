// SPDX-License-Identifier: MIT
// Terminal input to PC key words: the character and the US-layout scan code a PC keyboard gives.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "pc/host/host.h"

namespace pc {

// Key words of the keys that have no character: scan code high, 00h (or E0h for the enhanced
// keyboard's grey keys) low. The standard int 16h services turn E0h into 00h.
namespace keys {
inline constexpr uint16_t kEsc = 0x011B;
inline constexpr uint16_t kEnter = 0x1C0D;
inline constexpr uint16_t kBackspace = 0x0E08;
inline constexpr uint16_t kTab = 0x0F09;
inline constexpr uint16_t kShiftTab = 0x0F00;
inline constexpr uint16_t kF1 = 0x3B00;  // F1 to F10: scan codes 3Bh to 44h
inline constexpr uint16_t kF10 = 0x4400;
inline constexpr uint16_t kHome = 0x47E0;
inline constexpr uint16_t kUp = 0x48E0;
inline constexpr uint16_t kPgUp = 0x49E0;
inline constexpr uint16_t kLeft = 0x4BE0;
inline constexpr uint16_t kRight = 0x4DE0;
inline constexpr uint16_t kEnd = 0x4FE0;
inline constexpr uint16_t kDown = 0x50E0;
inline constexpr uint16_t kPgDn = 0x51E0;
inline constexpr uint16_t kIns = 0x52E0;
inline constexpr uint16_t kDel = 0x53E0;
// The function key F1 + n (n 0 to 9).
constexpr uint16_t F(int n) {
  return static_cast<uint16_t>(kF1 + (n << 8));
}
}  // namespace keys

// The key for one byte typed on the terminal (ASCII letters, digits, punctuation, controls).
KeyStroke KeyForByte(uint8_t byte);

// Turns the bytes a terminal sends into keys: ASCII and control bytes through KeyForByte, UTF-8
// characters into their code page 437 character (scan code 0, as the Alt-keypad entry gives
// them), and the escape sequences of xterm, VT220, rxvt and the Linux console for F1-F10, the
// cursor keys, Home, End, PgUp, PgDn, Ins and Del into extended key words, and Esc followed at
// once by a letter (how terminals send Alt with it) into that letter's Alt key word: its scan
// code, character 0, the Alt shift flag. A lone Esc cannot be
// told from the start of a sequence until the terminal has had a moment to send the rest: the
// caller waits, then calls Flush.
class KeyDecoder {
 public:
  void Feed(std::string_view bytes);
  // The next complete key, if any.
  std::optional<KeyStroke> Next();
  // True while bytes wait that may still become part of a longer sequence.
  bool Pending() const { return !bytes_.empty(); }
  // The wait is over: a lone Esc becomes the Esc key, the bytes of an unfinished sequence become
  // keys of their own, an unfinished UTF-8 character is dropped.
  void Flush();

 private:
  // Decodes from the front of bytes_ into keys_; stops at bytes that may still grow.
  void Decode(bool final);

  std::string bytes_;
  std::deque<KeyStroke> keys_;
};

}  // namespace pc
