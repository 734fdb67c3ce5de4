// SPDX-License-Identifier: MIT
// Synthetic program images: a small instruction vocabulary with skewed frequencies and random
// operands gives about the redundancy of compiled code.
#include "synthetic_program.h"

#include <algorithm>
#include <array>
#include <random>
#include <string_view>

namespace lzformat::test {
namespace {

using Rng = std::mt19937;

// Instruction patterns; 'b' marks a random byte operand, 'w' a random word operand.
struct Pattern {
  // Upper-case hex digits in pairs, one byte per pair; the lower-case marks cannot be mistaken for
  // the digit B. "8B46b" gives 8B, 46 and one random byte, "B8w" gives B8 and two.
  std::string_view bytes;  // hex digits, and the operand marks
  // Relative frequency. The weights add up to 160, so "8B46b" with 9 is drawn about 5.6 percent of
  // the time.
  int weight;
};
constexpr std::array kPatterns = {
    Pattern{"558BEC", 6}, Pattern{"8BE55DC3", 5}, Pattern{"5DC3", 4},  Pattern{"50", 6},
    Pattern{"53", 4},     Pattern{"51", 3},       Pattern{"52", 3},    Pattern{"58", 5},
    Pattern{"5B", 4},     Pattern{"59", 3},       Pattern{"5A", 3},    Pattern{"8B46b", 9},
    Pattern{"8946b", 7},  Pattern{"8B5Eb", 5},    Pattern{"FF76b", 6}, Pattern{"B8w", 6},
    Pattern{"BAw", 3},    Pattern{"B9w", 3},      Pattern{"A1w", 4},   Pattern{"A3w", 4},
    Pattern{"E8w", 8},    Pattern{"EBb", 4},      Pattern{"74b", 5},   Pattern{"75b", 5},
    Pattern{"3Dw", 2},    Pattern{"83C4b", 5},    Pattern{"83ECb", 2}, Pattern{"2BC0", 3},
    Pattern{"33C0", 4},   Pattern{"0BC0", 3},     Pattern{"CD21", 2},  Pattern{"B44C", 1},
    Pattern{"8BF0", 2},   Pattern{"8BC6", 2},     Pattern{"1E", 2},    Pattern{"1F", 2},
    Pattern{"06", 2},     Pattern{"07", 2},       Pattern{"C47Eb", 2}, Pattern{"268B05", 2},
    Pattern{"F3A4", 1},   Pattern{"FC", 1},       Pattern{"C3", 3},    Pattern{"CB", 2},
};

constexpr std::array<std::string_view, 24> kWords = {
    "file",         "error", "memory", "not",      "found", "disk",    "drive",   "press",
    "any",          "key",   "to",     "continue", "the",   "program", "version", "copyright",
    "insufficient", "out",   "of",     "write",    "read",  "open",    "close",   "directory"};

// Takes only 0-9 and upper-case A-F and does not check: 'C' gives 67 - 65 + 10 = 12.
int HexDigit(char c) {
  return c <= '9' ? c - '0' : c - 'A' + 10;
}

// Appends pieces to one growing image. Every random choice draws from the same generator, so
// adding or reordering a draw changes all that follows it for a given seed.
class Builder {
 public:
  explicit Builder(uint32_t seed) : rng_(seed) {
    // Must come before the first PickPattern(), which draws below this sum.
    for (const Pattern& p : kPatterns) total_weight_ += p.weight;
    // Compiled code repeats itself: the same short instruction sequences recur all over.
    for (size_t i = 0; i < kBlocks; ++i) {
      const size_t count = 2 + Below(6);
      for (size_t k = 0; k < count; ++k) Emit(PickPattern());
      // Emit() only appends to image_, so image_ serves as scratch space for each block before the
      // real image is begun.
      blocks_.push_back(std::move(image_));
      image_.clear();
    }
  }

  // Stops at the first step that reaches the size, so it can run over by part of a block. Each
  // entry added to far_calls is the image offset of a segment word.
  void Code(size_t bytes, std::vector<uint32_t>& far_calls) {
    const size_t end = image_.size() + bytes;
    while (image_.size() < end) {
      if (Chance(3)) {
        // A far call whose segment word the loader fixes up.
        image_.push_back(0x9A);
        Word(static_cast<uint16_t>(Below(0x4000)));
        // Taken after the opcode and the offset word: for a call at offset 100 it records 103.
        far_calls.push_back(static_cast<uint32_t>(image_.size()));
        Word(static_cast<uint16_t>(Below(8)));
        continue;
      }
      if (Chance(70)) {
        // Lower-numbered blocks are the common ones.
        const size_t pick = std::min(Below(kBlocks), Below(kBlocks));
        image_.insert(image_.end(), blocks_[pick].begin(), blocks_[pick].end());
      } else {
        Emit(PickPattern());
      }
    }
  }

  void Text(size_t bytes) {
    const size_t end = image_.size() + bytes;
    while (image_.size() < end) {
      const size_t words = 2 + Below(8);
      for (size_t i = 0; i < words; ++i) {
        const std::string_view w = kWords[Below(kWords.size())];
        image_.insert(image_.end(), w.begin(), w.end());
        image_.push_back(i + 1 == words ? '.' : ' ');
      }
      image_.push_back(13);
      image_.push_back(10);
      image_.push_back('$');
    }
  }

  // Ascending words, each 0 to 63 above the last and wrapping at 65536. An odd size is rounded
  // down.
  void Table(size_t bytes) {
    uint16_t value = static_cast<uint16_t>(Below(0x1000));
    for (size_t i = 0; i < bytes / 2; ++i) {
      value = static_cast<uint16_t>(value + Below(64));
      Word(value);
    }
  }

  void Zeros(size_t bytes) { image_.resize(image_.size() + bytes, 0); }

  void Random(size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) image_.push_back(static_cast<uint8_t>(rng_()));
  }

  size_t size() const { return image_.size(); }
  // Both bounds are inclusive, hence n - 1; n must be at least 1. The standard leaves the
  // distribution's algorithm open, so a seed repeats its image only with the same standard
  // library.
  size_t Below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }
  bool Chance(int percent) { return static_cast<int>(Below(100)) < percent; }
  // Leaves the builder without its image, so this is the last call.
  std::vector<uint8_t> Take() { return std::move(image_); }

 private:
  const Pattern& PickPattern() {
    int r = static_cast<int>(Below(static_cast<size_t>(total_weight_)));
    for (const Pattern& p : kPatterns) {
      // Walks the weights until the draw is used up: 8 becomes 2 after the first pattern (6) and
      // -3 after the second (5), which is returned.
      if ((r -= p.weight) < 0) return p;
    }
    return kPatterns.front();
  }

  void Emit(const Pattern& p) {
    for (size_t i = 0; i < p.bytes.size(); ++i) {
      const char c = p.bytes[i];
      if (c == 'b') {
        // Byte operands cluster: stack offsets, short jumps.
        image_.push_back(static_cast<uint8_t>(Chance(70) ? (Below(16) * 2) : Below(256)));
      } else if (c == 'w') {
        Word(static_cast<uint16_t>(Chance(60) ? Below(64) * 2 : Below(0x10000)));
      } else {
        // The inner ++i consumes the second digit of the pair.
        image_.push_back(static_cast<uint8_t>(HexDigit(c) * 16 + HexDigit(p.bytes[++i])));
      }
    }
  }

  void Word(uint16_t w) {
    image_.push_back(static_cast<uint8_t>(w));
    image_.push_back(static_cast<uint8_t>(w >> 8));
  }

  static constexpr size_t kBlocks = 400;

  Rng rng_;
  int total_weight_ = 0;
  std::vector<std::vector<uint8_t>> blocks_;
  std::vector<uint8_t> image_;
};

}  // namespace

ExeFile SyntheticProgram(size_t image_bytes, uint32_t seed) {
  Builder b(seed);
  std::vector<uint32_t> relocs;
  // A small chunk can round down to nothing in the divided cases; the loop then draws again, and
  // Code() adds at least one byte for any chunk above zero.
  while (b.size() < image_bytes) {
    const size_t left = image_bytes - b.size();
    const size_t chunk = std::min(left, 512 + b.Below(6000));
    switch (b.Below(10)) {
      case 0:
        b.Text(chunk / 2);
        break;
      case 1:
        b.Table(chunk / 3);
        break;
      case 2:
        b.Zeros(chunk / 4);
        break;
      case 3:
        b.Random(chunk / 16);
        break;
      default:
        b.Code(chunk, relocs);
    }
  }
  ExeFile exe;
  exe.image = b.Take();
  // Cuts off what the last piece ran over.
  exe.image.resize(image_bytes);
  for (const uint32_t a : relocs) {
    // Drops a relocation whose word the cut removed or split, and stays within a 16-bit count.
    if (a + 2 > exe.image.size() || exe.relocations.size() == 0xFFFF) continue;
    // Segment values as a linker writes them: the paragraph of the segment the word lies in.
    const uint16_t segment = static_cast<uint16_t>((a >> 4) & ~0xFFu);
    // For a = 0x12345 the segment is 0x1200 and the offset 0x345; offsets stay below 0x1000.
    exe.relocations.push_back({static_cast<uint16_t>(a - segment * 16u), segment});
  }
  tools::ExeHeader& h = exe.header;
  h.signature[0] = 'M';
  h.signature[1] = 'Z';
  h.min_alloc = 0x100;
  h.max_alloc = 0xFFFF;
  h.cs = 0;
  h.ip = 0x10;
  // The stack segment begins at the first paragraph behind the image: 6001 bytes give 376.
  h.ss = static_cast<uint16_t>((image_bytes + 15) / 16);
  h.sp = 0x800;
  return exe;
}

// Uses the raw generator without a distribution, so the bytes are the same with every standard
// library.
std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
  Rng rng(seed);
  std::vector<uint8_t> out(n);
  for (uint8_t& b : out) b = static_cast<uint8_t>(rng());
  return out;
}

}  // namespace lzformat::test
