// SPDX-License-Identifier: MIT
#include "pc/host/keymap.h"

#include <cctype>

#include "pc/host/cp437.h"
#include "pc/hw/bda.h"

namespace pc {

namespace {

// US-layout scan codes of the printable ASCII characters 20h to 7Eh.
constexpr uint8_t kScan[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29};

// Characters typed with Shift on a US keyboard.
bool Shifted(uint8_t c) {
  return std::isupper(c) || std::string_view("~!@#$%^&*()_+{}|:\"<>?").find(static_cast<char>(c)) !=
                                std::string_view::npos;
}

constexpr uint16_t Word(uint8_t scan, uint8_t character) {
  return static_cast<uint16_t>(scan << 8 | character);
}

constexpr uint8_t kEscByte = 0x1B;
constexpr size_t kLongestSequence = 16;  // longer CSI sequences are garbage and dropped

size_t Utf8Length(uint8_t first) {
  if ((first & 0xE0) == 0xC0) return 2;
  if ((first & 0xF0) == 0xE0) return 3;
  if ((first & 0xF8) == 0xF0) return 4;
  return 0;
}

enum class Outcome {
  kComplete,    // a whole sequence; its key, or none for one this keyboard does not have
  kIncomplete,  // may still become a sequence when more bytes come
  kLoneEsc,     // Esc followed by a byte that starts no sequence
};

struct Sequence {
  Outcome outcome;
  size_t length = 0;
  std::optional<uint16_t> word;
  uint8_t shift = 0;  // the shift-flag byte the key comes with
};

// The key of an SS3 sequence (ESC O x) or of a CSI sequence ending in a letter.
std::optional<uint16_t> LetterKey(char final) {
  switch (final) {
    case 'A':
      return keys::kUp;
    case 'B':
      return keys::kDown;
    case 'C':
      return keys::kRight;
    case 'D':
      return keys::kLeft;
    case 'H':
      return keys::kHome;
    case 'F':
      return keys::kEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return keys::F(final - 'P');
    case 'M':  // keypad Enter in application mode
      return keys::kEnter;
    case 'Z':
      return keys::kShiftTab;
    default:
      return std::nullopt;
  }
}

// The key of a CSI sequence "ESC [ n ~" (VT220 editing and function keys).
std::optional<uint16_t> TildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return keys::kHome;
    case 2:
      return keys::kIns;
    case 3:
      return keys::kDel;
    case 4:
    case 8:
      return keys::kEnd;
    case 5:
      return keys::kPgUp;
    case 6:
      return keys::kPgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return keys::F(n - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return keys::F(n - 12);
    default:
      return std::nullopt;
  }
}

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Esc and a letter, the two bytes of Alt with that letter: the letter's scan code, character 0.
Sequence AltLetter(char letter) {
  return {Outcome::kComplete, 2, Word(kScan[static_cast<uint8_t>(letter) - 0x20], 0),
          bda::kShiftAlt};
}

// Parses an escape sequence at the start of text (text[0] is ESC). Esc followed at once by a
// letter is how a terminal sends Alt with that letter; ESC O is also the start of SS3, so it is
// Alt+O only when nothing follows in time (final).
Sequence ParseSequence(std::string_view text, bool final) {
  if (text.size() < 2) return {Outcome::kIncomplete, 0, std::nullopt};
  if (text[1] == 'O') {  // SS3: one letter follows
    if (text.size() < 3) {
      if (final) return AltLetter('O');
      return {Outcome::kIncomplete, 0, std::nullopt};
    }
    return {Outcome::kComplete, 3, LetterKey(text[2])};
  }
  if (IsLetter(text[1])) return AltLetter(text[1]);
  if (text[1] != '[') return {Outcome::kLoneEsc, 0, std::nullopt};
  if (text.size() >= 3 && text[2] == '[') {  // Linux console F1-F5: ESC [ [ A to E
    if (text.size() < 4) return {Outcome::kIncomplete, 0, std::nullopt};
    char letter = text[3];
    std::optional<uint16_t> word;
    if (letter >= 'A' && letter <= 'E') word = keys::F(letter - 'A');
    return {Outcome::kComplete, 4, word};
  }
  int first_param = 0;
  bool in_first = true;
  for (size_t i = 2; i < text.size(); ++i) {
    auto c = static_cast<uint8_t>(text[i]);
    if (c >= 0x40 && c <= 0x7E) {  // the final byte
      std::optional<uint16_t> word =
          c == '~' ? TildeKey(first_param) : LetterKey(static_cast<char>(c));
      return {Outcome::kComplete, i + 1, word};
    }
    if (c < 0x20 || c > 0x3F || i >= kLongestSequence) {
      return {Outcome::kComplete, i, std::nullopt};  // broken off: dropped up to here
    }
    if (c >= '0' && c <= '9' && in_first) {
      first_param = first_param * 10 + (c - '0');
    } else {
      in_first = false;
    }
  }
  return {Outcome::kIncomplete, 0, std::nullopt};
}

}  // namespace

KeyStroke KeyForByte(uint8_t byte) {
  switch (byte) {
    case 0x1B:
      return {keys::kEsc, 0};
    case '\r':
    case '\n':
      return {keys::kEnter, 0};
    case '\t':
      return {keys::kTab, 0};
    case 0x7F:
    case 0x08:
      return {keys::kBackspace, 0};
    case 0x00:  // Ctrl-2 (Ctrl-@)
      return {Word(0x03, 0), bda::kShiftCtrl};
    case 0x1C:  // Ctrl-backslash
      return {Word(0x2B, byte), bda::kShiftCtrl};
    case 0x1D:  // Ctrl-]
      return {Word(0x1B, byte), bda::kShiftCtrl};
    case 0x1E:  // Ctrl-6 (Ctrl-^)
      return {Word(0x07, byte), bda::kShiftCtrl};
    case 0x1F:  // Ctrl-minus (Ctrl-_)
      return {Word(0x0C, byte), bda::kShiftCtrl};
    default:
      break;
  }
  if (byte >= 0x20 && byte <= 0x7E) {
    return {Word(kScan[byte - 0x20], byte), Shifted(byte) ? bda::kShiftLeft : uint8_t{0}};
  }
  if (byte >= 0x01 && byte <= 0x1A) {  // Ctrl-A to Ctrl-Z: the letter's scan code
    return {Word(kScan['a' - 0x20 + byte - 1], byte), bda::kShiftCtrl};
  }
  return {Word(0, byte), 0};
}

void KeyDecoder::Feed(std::string_view bytes) {
  bytes_ += bytes;
  Decode(false);
}

std::optional<KeyStroke> KeyDecoder::Next() {
  if (keys_.empty()) return std::nullopt;
  KeyStroke key = keys_.front();
  keys_.pop_front();
  return key;
}

void KeyDecoder::Flush() {
  Decode(true);
}

void KeyDecoder::Decode(bool final) {
  size_t pos = 0;
  while (pos < bytes_.size()) {
    std::string_view rest = std::string_view(bytes_).substr(pos);
    auto first = static_cast<uint8_t>(rest[0]);
    if (first == kEscByte) {
      Sequence seq = ParseSequence(rest, final);
      if (seq.outcome == Outcome::kIncomplete && !final) break;
      if (seq.outcome == Outcome::kComplete) {
        if (seq.word) keys_.push_back({*seq.word, seq.shift});
        pos += seq.length;
      } else {  // a lone Esc, or the start of a sequence that never ended
        keys_.push_back({keys::kEsc, 0});
        ++pos;
        if (seq.outcome == Outcome::kIncomplete) {
          for (; pos < bytes_.size(); ++pos) {
            keys_.push_back(KeyForByte(static_cast<uint8_t>(bytes_[pos])));
          }
        }
      }
      continue;
    }
    if (first < 0x80) {
      keys_.push_back(KeyForByte(first));
      ++pos;
      continue;
    }
    size_t length = Utf8Length(first);
    if (length > rest.size() && !final) break;
    char32_t cp = 0;
    size_t used = length != 0 && length <= rest.size() ? DecodeUtf8(rest, 0, cp) : 0;
    if (used == 0) {
      ++pos;  // not a character: dropped
      continue;
    }
    if (auto byte = UnicodeToCp437(cp)) keys_.push_back({Word(0, *byte), 0});
    pos += used;
  }
  bytes_.erase(0, pos);
}

}  // namespace pc
