// SPDX-License-Identifier: MIT
#include "pc/exec/child_keys.h"

#include <algorithm>
#include <array>

#include "pc/host/cp437.h"
#include "pc/host/keymap.h"

namespace pc::exec {

namespace {

constexpr uint8_t kExtendedMarker = 0xE0;  // character byte of the enhanced keyboard's grey keys
constexpr uint8_t kScanBackspace = 0x0E;
constexpr uint8_t kBackspace = 0x08;
constexpr char kTerminalErase = 0x7F;  // what a terminal's Backspace key sends

struct ExtendedKey {
  uint8_t scan;
  std::string_view bytes;
};

// The escape sequences an xterm-like terminal sends for the keys without a character.
constexpr std::array<ExtendedKey, 20> kExtendedKeys{{
    {0x48, "\x1b[A"},   {0x50, "\x1b[B"},   {0x4D, "\x1b[C"},   {0x4B, "\x1b[D"},
    {0x47, "\x1b[H"},   {0x4F, "\x1b[F"},   {0x49, "\x1b[5~"},  {0x51, "\x1b[6~"},
    {0x52, "\x1b[2~"},  {0x53, "\x1b[3~"},  {0x3B, "\x1bOP"},   {0x3C, "\x1bOQ"},
    {0x3D, "\x1bOR"},   {0x3E, "\x1bOS"},   {0x3F, "\x1b[15~"}, {0x40, "\x1b[17~"},
    {0x41, "\x1b[18~"}, {0x42, "\x1b[19~"}, {0x43, "\x1b[20~"}, {0x44, "\x1b[21~"},
}};

// The tty's input processing turns CR into LF (ICRNL); the unread input is compared in that form.
std::string AsStored(std::string_view bytes) {
  std::string out(bytes);
  std::replace(out.begin(), out.end(), '\r', '\n');
  return out;
}

// The keys that type the given bytes: ASCII as the US keyboard gives it, other characters with
// their code page 437 byte and no scan code; a byte of an invalid sequence is dropped.
void AppendKeysTyping(std::vector<uint16_t>& keys, std::string_view bytes) {
  for (size_t pos = 0; pos < bytes.size();) {
    char32_t cp = 0;
    size_t len = DecodeUtf8(bytes, pos, cp);
    if (len == 0) {
      ++pos;
      continue;
    }
    pos += len;
    if (cp < 0x80) {
      keys.push_back(KeyForByte(static_cast<uint8_t>(cp)).word);
    } else if (auto byte = UnicodeToCp437(cp)) {
      keys.push_back(*byte);
    }
  }
}

}  // namespace

std::string BytesForKey(uint16_t word) {
  auto character = static_cast<uint8_t>(word);
  auto scan = static_cast<uint8_t>(word >> 8);
  if (character == 0 || (character == kExtendedMarker && scan != 0)) {
    for (const ExtendedKey& key : kExtendedKeys) {
      if (key.scan == scan) return std::string(key.bytes);
    }
    return {};
  }
  if (character == kBackspace && scan == kScanBackspace) return std::string(1, kTerminalErase);
  return Cp437ToUtf8(std::string(1, static_cast<char>(character)));
}

std::vector<uint16_t> UnreadKeys(const std::vector<SentInput>& sent, std::string_view unread) {
  std::vector<uint16_t> keys;
  std::string stream;
  for (const SentInput& input : sent) stream += AsStored(input.bytes);
  if (unread.size() > stream.size() ||
      std::string_view(stream).substr(stream.size() - unread.size()) != unread) {
    AppendKeysTyping(keys, unread);
    return keys;
  }
  size_t cut = stream.size() - unread.size();  // the child read everything before this
  size_t start = 0;
  for (const SentInput& input : sent) {
    size_t end = start + input.bytes.size();
    if (end > cut && input.kind != SentInput::Kind::kAnswer) {
      if (start >= cut && input.kind == SentInput::Kind::kKey) {
        keys.push_back(input.word);
      } else {
        AppendKeysTyping(keys, std::string_view(stream).substr(std::max(start, cut),
                                                               end - std::max(start, cut)));
      }
    }
    start = end;
  }
  return keys;
}

}  // namespace pc::exec
