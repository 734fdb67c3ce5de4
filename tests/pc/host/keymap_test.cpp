// SPDX-License-Identifier: MIT
// Terminal bytes to PC key words, as the keyboard of a US-layout PC gives them.
#include "pc/host/keymap.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/hw/bda.h"

namespace pc {
namespace {

std::string Hex(uint16_t word) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", word);
  return text;
}

TEST(KeyForByte, AsciiAndControlBytesGiveTheCharacterAndTheUsScanCode) {
  struct Case {
    uint8_t byte;
    uint16_t word;
    uint8_t shift;
  };
  const Case cases[] = {
      {'y', 0x1579, 0},
      {'Y', 0x1559, bda::kShiftLeft},
      {'n', 0x316E, 0},
      {'N', 0x314E, bda::kShiftLeft},
      {'a', 0x1E61, 0},
      {'z', 0x2C7A, 0},
      {'0', 0x0B30, 0},
      {'1', 0x0231, 0},
      {'!', 0x0221, bda::kShiftLeft},
      {' ', 0x3920, 0},
      {'-', 0x0C2D, 0},
      {'_', 0x0C5F, bda::kShiftLeft},
      {'/', 0x352F, 0},
      {'?', 0x353F, bda::kShiftLeft},
      {'~', 0x297E, bda::kShiftLeft},
      {'\\', 0x2B5C, 0},
      {0x1B, 0x011B, 0},
      {'\r', 0x1C0D, 0},
      {'\n', 0x1C0D, 0},
      {'\t', 0x0F09, 0},
      {0x7F, 0x0E08, 0},
      {0x03, 0x2E03, bda::kShiftCtrl},  // Ctrl-C
      {0x01, 0x1E01, bda::kShiftCtrl},  // Ctrl-A
      {0x1A, 0x2C1A, bda::kShiftCtrl},  // Ctrl-Z
      {0x00, 0x0300, bda::kShiftCtrl},  // Ctrl-@
  };
  for (const Case& c : cases) {
    KeyStroke key = KeyForByte(c.byte);
    EXPECT_EQ(Hex(key.word), Hex(c.word)) << "byte " << int{c.byte};
    EXPECT_EQ(key.shift, c.shift) << "byte " << int{c.byte};
  }
}

std::vector<uint16_t> Decode(std::string_view bytes, bool flush) {
  KeyDecoder decoder;
  decoder.Feed(bytes);
  if (flush) decoder.Flush();
  std::vector<uint16_t> words;
  while (auto key = decoder.Next()) words.push_back(key->word);
  return words;
}

TEST(KeyDecoder, EscapeSequencesOfTheCommonTerminalsBecomeExtendedKeys) {
  struct Case {
    const char* bytes;
    std::vector<uint16_t> words;
  };
  const Case cases[] = {
      {"\x1b[A", {keys::kUp}},
      {"\x1b[B", {keys::kDown}},
      {"\x1b[C", {keys::kRight}},
      {"\x1b[D", {keys::kLeft}},
      {"\x1bOA", {keys::kUp}},       // application cursor mode
      {"\x1b[1;5D", {keys::kLeft}},  // with a modifier
      {"\x1b[H", {keys::kHome}},
      {"\x1b[F", {keys::kEnd}},
      {"\x1b[1~", {keys::kHome}},
      {"\x1b[4~", {keys::kEnd}},
      {"\x1b[7~", {keys::kHome}},  // rxvt
      {"\x1b[8~", {keys::kEnd}},
      {"\x1b[2~", {keys::kIns}},
      {"\x1b[3~", {keys::kDel}},
      {"\x1b[5~", {keys::kPgUp}},
      {"\x1b[6~", {keys::kPgDn}},
      {"\x1bOP", {0x3B00}},  // F1-F4 of xterm
      {"\x1bOS", {0x3E00}},
      {"\x1b[11~", {0x3B00}},  // F1-F5 of VT220 and rxvt
      {"\x1b[15~", {0x3F00}},
      {"\x1b[17~", {0x4000}},  // F6
      {"\x1b[21~", {0x4400}},  // F10
      {"\x1b[[A", {0x3B00}},   // Linux console F1
      {"\x1b[[E", {0x3F00}},   // Linux console F5
      {"\x1b[Z", {keys::kShiftTab}},
      {"\x1b[23~", {}},    // F11: not a key of this keyboard, dropped
      {"\x1b[?1;2c", {}},  // a terminal's report, dropped
      {"a\x1b[Ab", {0x1E61, keys::kUp, 0x3062}},
      {"\x1b\x1b", {keys::kEsc}},  // the second may still start a sequence
      {"\xc3\xa9", {0x0082}},      // é, as the Alt-keypad entry gives it
      {"\xe2\x95\x94", {0x00C9}},  // ╔
      {"\xe2\x82\xac", {}},        // € has no code page 437 form
      {"\xff", {}},                // not UTF-8
  };
  for (const Case& c : cases) {
    std::vector<uint16_t> got = Decode(c.bytes, false);
    std::string shown;
    for (uint16_t w : got) shown += Hex(w) + " ";
    EXPECT_EQ(got, c.words) << "bytes " << testing::PrintToString(std::string(c.bytes)) << " gave "
                            << shown;
  }
}

TEST(KeyDecoder, LoneEscIsToldApartFromASequenceOnlyWhenTheWaitIsOver) {
  KeyDecoder decoder;
  decoder.Feed("\x1b");
  EXPECT_FALSE(decoder.Next().has_value()) << "the rest of a sequence may still come";
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed("[");
  EXPECT_FALSE(decoder.Next().has_value());
  decoder.Feed("A");  // the sequence completed in a later read
  EXPECT_EQ(decoder.Next()->word, keys::kUp);
  EXPECT_FALSE(decoder.Pending());

  struct Case {
    const char* bytes;
    std::vector<uint16_t> words;
  };
  const Case flushed[] = {
      {"\x1b", {keys::kEsc}},
      {"\x1b[", {keys::kEsc, 0x1A5B}},
      {"\x1bO", {0x1800}},  // nothing more came: Alt+O, not the start of SS3
      {"\x1b[1", {keys::kEsc, 0x1A5B, 0x0231}},
      {"\xc3", {}},  // half a character
  };
  for (const Case& c : flushed) {
    EXPECT_EQ(Decode(c.bytes, true), c.words)
        << "bytes " << testing::PrintToString(std::string(c.bytes));
  }
}

TEST(KeyDecoder, EscFollowedAtOnceByALetterIsThatLettersAltKey) {
  struct Case {
    const char* bytes;
    std::vector<uint16_t> words;
  };
  const Case cases[] = {
      {"\x1by", {0x1500}},  // Alt+Y: scan 21, character 0, whatever the letter's case
      {"\x1bY", {0x1500}},
      {"\x1bn", {0x3100}},  // Alt+N: scan 49
      {"\x1bx", {0x2D00}},
      {"\x1bz", {0x2C00}},
      {"\x1b\x1by", {keys::kEsc, 0x1500}},
      {"\x1bya", {0x1500, 0x1E61}},
      {"\x1b"
       "1",
       {keys::kEsc, 0x0231}},  // not a letter: Esc, then the key
      {"\x1b ", {keys::kEsc, 0x3920}},
      {"\x1bOA", {keys::kUp}},  // SS3 stays a sequence
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.bytes, true), c.words)
        << "bytes " << testing::PrintToString(std::string(c.bytes));
  }
  KeyDecoder decoder;
  decoder.Feed("\x1bN");
  std::optional<KeyStroke> key = decoder.Next();
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->word, 0x3100);
  EXPECT_EQ(key->shift, bda::kShiftAlt);
}

}  // namespace
}  // namespace pc
