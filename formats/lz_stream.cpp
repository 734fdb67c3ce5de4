// SPDX-License-Identifier: MIT
// Bit stream coder. The flag words interleave with the bytes exactly where the decompressor
// reads them: a new flag word is read as soon as the last bit of the previous one is taken.
#include "formats/lz_stream.h"

#include <algorithm>
#include <string>

#include "formats/format_error.h"

namespace formats {
namespace {

// Offsets of the decompressor's DS:SI and ES:DI are renormalised by a marker before either
// could pass this value; a token reads at most 5 and writes at most kMaxMatch bytes.
constexpr uint32_t kRenormaliseAt = 0xF000;

// Bytes go straight to the output, while bits collect in a word whose two-byte slot was reserved
// beforehand, so each flag word lies where BitReader fetches it.
class BitWriter {
 public:
  BitWriter() { Reserve(); }

  void Bit(bool bit) {
    if (bit) flags_ = static_cast<uint16_t>(flags_ | (1u << count_));
    // The next slot is reserved at the sixteenth bit, not at the seventeenth: BitReader loads a
    // new word on taking the last bit, so a byte written next must lie behind that word.
    if (++count_ == 16) {
      Flush();
      Reserve();
    }
  }
  void Byte(uint8_t b) { out_.push_back(b); }
  size_t size() const { return out_.size(); }

  // Stores the partly filled word, its unused bits zero, and moves the buffer out, so the writer
  // is spent afterwards.
  std::vector<uint8_t> Finish() {
    Flush();
    return std::move(out_);
  }

 private:
  void Reserve() {
    slot_ = out_.size();
    out_.resize(out_.size() + 2);
    flags_ = 0;
    count_ = 0;
  }
  void Flush() {
    out_[slot_] = static_cast<uint8_t>(flags_);
    out_[slot_ + 1] = static_cast<uint8_t>(flags_ >> 8);
  }

  std::vector<uint8_t> out_;
  size_t slot_ = 0;
  uint16_t flags_ = 0;
  unsigned count_ = 0;
};

// 01 form: distance and three length bits (0 = a count byte follows).
void WriteFarHead(BitWriter& w, uint32_t distance, uint32_t length_bits) {
  // The decoder subtracts a 13-bit value from 0x2000, and the low 13 bits of 0x10000 - distance
  // are that value. For distance 300, span is 0xFED4: the bytes are 0xD4, then 0xF0 with the
  // length bits added.
  const uint32_t span = 0x10000 - distance;
  w.Bit(false);
  w.Bit(true);
  w.Byte(static_cast<uint8_t>(span));
  w.Byte(static_cast<uint8_t>(((span >> 5) & 0xF8) | length_bits));
}

// Counts 0 and 1 cannot be mistaken for a match, since WriteToken adds a count byte only from
// length 10 up, where it is at least 9.
void WriteMarker(BitWriter& w, uint8_t count) {
  WriteFarHead(w, kFarWindow, 0);
  w.Byte(count);
}

// The choice of form must stay the same as in TokenBits. A two-byte match has to lie within
// kNearWindow, because length bits of 0 in the far form announce a count byte.
void WriteToken(BitWriter& w, std::span<const uint8_t> data, size_t pos, const Token& t) {
  if (t.length == 1) {
    w.Bit(true);
    w.Byte(data[pos]);
  } else if (t.length <= kMaxShortLength && t.distance <= kNearWindow) {
    const uint32_t code = t.length - kMinMatch;
    w.Bit(false);
    w.Bit(false);
    w.Bit((code & 2) != 0);
    w.Bit((code & 1) != 0);
    w.Byte(static_cast<uint8_t>(kNearWindow - t.distance));
  } else if (t.length <= kMaxInlineLength) {
    WriteFarHead(w, t.distance, t.length - kMinMatch);
  } else {
    WriteFarHead(w, t.distance, 0);
    w.Byte(static_cast<uint8_t>(t.length - 1));
  }
}

class BitReader {
 public:
  explicit BitReader(std::span<const uint8_t> in) : in_(in) { flags_ = Word(); }

  bool Bit() {
    const bool bit = (flags_ & 1) != 0;
    if (--count_ == 0) {
      flags_ = Word();
      count_ = 16;
    } else {
      flags_ = static_cast<uint16_t>(flags_ >> 1);
    }
    return bit;
  }
  uint8_t Byte() {
    if (pos_ >= in_.size()) Overrun();
    return in_[pos_++];
  }
  uint16_t Word() {
    // Read in a statement of its own: the operands of | have no fixed order of evaluation, and the
    // low byte comes first.
    const uint8_t lo = Byte();
    return static_cast<uint16_t>(lo | (Byte() << 8));
  }
  size_t consumed() const { return pos_; }

 private:
  [[noreturn]] void Overrun() const {
    throw FormatError(Problem::kStreamOverrun,
                      "bit stream runs past its data (" + std::to_string(in_.size()) + " bytes)");
  }

  std::span<const uint8_t> in_;
  size_t pos_ = 0;
  uint16_t flags_ = 0;
  unsigned count_ = 16;
};

}  // namespace

uint32_t TokenBits(const Token& t) {
  if (t.length == 1) return kLiteralBits;
  if (t.length <= kMaxShortLength && t.distance <= kNearWindow) return kShortMatchBits;
  return t.length <= kMaxInlineLength ? kFarMatchBits : kLongMatchBits;
}

std::vector<uint8_t> EncodeStream(std::span<const uint8_t> data, std::span<const Token> tokens) {
  BitWriter w;
  // The decompressor's offsets: SI into the stream, DI into the output.
  size_t si = 0;
  size_t di = 0;
  size_t si_seen = 0;
  size_t pos = 0;
  for (const Token& t : tokens) {
    si += w.size() - si_seen;
    si_seen = w.size();
    if (si >= kRenormaliseAt || di >= kRenormaliseAt) {
      WriteMarker(w, kCountSegment);
      // Renormalising moves whole paragraphs into the segments, so both offsets keep their low
      // four bits. DI also keeps 0x2000 bytes below it for far matches: 0xF005 becomes 0x2005.
      si = (si + w.size() - si_seen) & 0xF;
      si_seen = w.size();
      di = kFarWindow + ((di - kFarWindow) & 0xF);
    }
    WriteToken(w, data, pos, t);
    pos += t.length;
    di += t.length;
  }
  WriteMarker(w, kCountEnd);
  return w.Finish();
}

DecodedStream DecodeStream(std::span<const uint8_t> stream, size_t max_output) {
  DecodedStream result;
  std::vector<uint8_t>& out = result.data;
  BitReader r(stream);
  const auto produce = [&](uint32_t length, uint32_t distance) {
    // The output never exceeds max_output, so this subtraction cannot wrap, whereas a sum could.
    if (length > max_output - out.size()) {
      throw FormatError(Problem::kImageOverrun, "bit stream writes past its image (" +
                                                    std::to_string(max_output) + " bytes)");
    }
    if (distance == 0) {
      out.push_back(r.Byte());
    } else {
      if (distance > out.size()) {
        throw FormatError(Problem::kBadDistance, "bit stream refers " + std::to_string(distance) +
                                                     " bytes back at " +
                                                     std::to_string(out.size()));
      }
      // Copies byte by byte because a match may overlap its own output: distance 1 repeats the
      // last byte length times.
      for (uint32_t i = 0; i < length; ++i) out.push_back(out[out.size() - distance]);
    }
    // With 300 bytes written and 40 read, the stream must start at least 260 bytes above the
    // output.
    if (out.size() > r.consumed()) {
      result.in_place_margin = std::max(result.in_place_margin, out.size() - r.consumed());
    }
  };
  for (;;) {
    if (r.Bit()) {
      produce(1, 0);
      continue;
    }
    uint32_t length = 0;
    uint32_t distance = 0;
    if (!r.Bit()) {
      length = (r.Bit() ? 2u : 0u);
      length |= (r.Bit() ? 1u : 0u);
      length += kMinMatch;
      distance = kNearWindow - r.Byte();
    } else {
      const uint8_t lo = r.Byte();
      const uint8_t hi = r.Byte();
      distance = kFarWindow - (lo | ((hi & 0xF8u) << 5));
      length = (hi & 7u) + kMinMatch;
      // Length bits of 0 leave the length to a count byte: 9 means 10 bytes. The segment marker
      // produces nothing here, as vector indices need no renormalising.
      if (length == kMinMatch) {
        const uint8_t count = r.Byte();
        if (count == kCountEnd) break;
        if (count == kCountSegment) continue;
        length = count + 1u;
      }
    }
    produce(length, distance);
  }
  result.stream_bytes = r.consumed();
  return result;
}

}  // namespace formats
