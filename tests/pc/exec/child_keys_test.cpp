// SPDX-License-Identifier: MIT
// Key words to terminal bytes and back for the input of a child program.
#include "pc/exec/child_keys.h"

#include <gtest/gtest.h>

#include "pc/host/keymap.h"

namespace pc::exec {
namespace {

using Kind = SentInput::Kind;

TEST(ChildKeys, BytesForKeys) {
  // A key word holds the scan code in its high byte and the character in its low byte. Up gives
  // the same bytes whether its low byte is 00 or E0, but 0x00E0, with scan code zero, is the
  // character E0 of code page 437, the Greek alpha. An empty string means the key sends nothing.
  const std::pair<uint16_t, std::string_view> cases[] = {
      {0x184F, "O"},        {0x1C0D, "\r"},       {0xE00D, "\r"},       {0x0E08, "\x7f"},
      {0x2308, "\x08"},     {0x011B, "\x1b"},     {0x4800, "\x1b[A"},   {0x48E0, "\x1b[A"},
      {0x5300, "\x1b[3~"},  {0x3B00, "\x1bOP"},   {0x4400, "\x1b[21~"}, {0x8500, ""},
      {0x0082, "\xc3\xa9"}, {0x00E0, "\xce\xb1"},
  };
  for (const auto& [word, bytes] : cases) {
    EXPECT_EQ(BytesForKey(word), bytes) << std::hex << word;
  }
}

TEST(ChildKeys, UnreadInputBecomesKeys) {
  // Expected words for typed bytes come from KeyForByte, so the table needs no scan codes of its
  // own.
  const auto key = [](uint16_t word) { return SentInput{Kind::kKey, word, BytesForKey(word)}; };
  const auto typed = [](uint16_t word) { return KeyForByte(static_cast<uint8_t>(word)).word; };
  struct Case {
    const char* label;
    std::vector<SentInput> sent;
    std::string unread;
    std::vector<uint16_t> keys;
  };
  // The unread text is the tail of what was sent, with Enter's "\r" now "\n". After a first line
  // is read, "N\n" matches the last two keys, and keypad Enter keeps its own word. An arrow that
  // lost its ESC can't be restored, so "[A" returns as two plain characters.
  const Case cases[] = {
      {"nothing read", {key(0x184F), key(0xE00D)}, "O\n", {0x184F, 0xE00D}},
      {"first line read",
       {key(0x184F), key(0x1C0D), key(0x314E), key(0xE00D)},
       "N\n",
       {0x314E, 0xE00D}},
      {"all read", {key(0x184F), key(0x1C0D)}, "", {}},
      {"half a key read", {key(0x4800)}, "[A", {typed('['), typed('A')}},
      {"typed after the keys",
       {key(0x184F), {Kind::kTyped, 0, "x\xc3\xa9"}},
       "x\xc3\xa9",
       {typed('x'), 0x0082}},
      {"answers are no keys",
       {key(0x184F), {Kind::kAnswer, 0, "\x1b[4;1R"}},
       "O\x1b[4;1R",
       {0x184F}},
      {"input that was never sent", {key(0x184F)}, "q\n", {typed('q'), 0x1C0D}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UnreadKeys(c.sent, c.unread), c.keys) << c.label;
  }
}

}  // namespace
}  // namespace pc::exec
