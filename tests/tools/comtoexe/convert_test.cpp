// SPDX-License-Identifier: MIT
// Conversion of COM images into EXE files in memory.
#include <gtest/gtest.h>

#include "tests/tools/test_support.h"
#include "tools/comtoexe/convert.h"

namespace comtoexe {
namespace {

using tools::test::Bytes;

// Checks Convert without files or processes: Word reads the header's little-endian fields, and its
// at() throws on a header cut short instead of reading past the end. One test recomputes the
// header from the image size and loads the result; the other covers which inputs are refused and
// for what reason.
uint16_t Word(const Bytes& data, size_t at) {
  return static_cast<uint16_t>(data.at(at) | (data.at(at + 1) << 8));
}

TEST(Convert, HeaderForEachImageSize) {
  // The sizes lie around the rounding steps: 15, 16 and 17 around a 16-byte paragraph, 480 and 481
  // around a 512-byte page once the 32-byte header is added. For 480 the two size words are 0 and
  // 1, for 481 they are 1 and 2.
  for (const uint32_t size : {0u, 1u, 15u, 16u, 17u, 480u, 481u, 0xFF00u}) {
    Bytes com(size);
    for (uint32_t i = 0; i < size; ++i) com[i] = static_cast<uint8_t>(i * 7 + 3);
    if (size >= 2) com[0] = 0xE9;  // a COM program usually starts with a jump
    const Result result = Convert(com);
    ASSERT_EQ(result.failure, Failure::kNone) << size;
    const Bytes& exe = result.exe;
    ASSERT_EQ(exe.size(), 32 + size);
    EXPECT_EQ(exe[0], 'M');
    EXPECT_EQ(exe[1], 'Z');
    EXPECT_EQ(Word(exe, 0x02), (32 + size) % 512) << size;
    EXPECT_EQ(Word(exe, 0x04), (32 + size + 511) / 512) << size;
    EXPECT_EQ(Word(exe, 0x06), 0) << "relocations";
    EXPECT_EQ(Word(exe, 0x08), 2) << "header paragraphs";
    // Image and extra memory together make 0x1000 paragraphs, 64 KiB: 17 bytes fill 2 paragraphs,
    // which leaves 0x0FFE.
    EXPECT_EQ(Word(exe, 0x0A), 0x1000 - (size + 15) / 16) << size;
    EXPECT_EQ(Word(exe, 0x0C), 0xFFFF);
    // As a 16-bit segment 0xFFF0 is -16 paragraphs, 0x100 bytes before the image, so CS:IP with IP
    // 0x0100 meets its first byte.
    EXPECT_EQ(Word(exe, 0x0E), 0xFFF0) << "SS";
    EXPECT_EQ(Word(exe, 0x10), 0xFFFE) << "SP";
    EXPECT_EQ(Word(exe, 0x14), 0x0100) << "IP";
    EXPECT_EQ(Word(exe, 0x16), 0xFFF0) << "CS";
    EXPECT_EQ(Bytes(exe.begin() + 32, exe.end()), com) << size;
    const tools::test::LoadedExe loaded = tools::test::LoadExe(exe);
    EXPECT_EQ(loaded.image.size(), (size + 15) / 16 * 16);
  }
}

TEST(Convert, Refusals) {
  struct Case {
    const char* name;
    Bytes com;
    Failure failure;
  };
  // Both too large and marked MZ: the signature has to decide before the size does.
  Bytes big_exe(0x10000, 0);
  big_exe[0] = 'M';
  big_exe[1] = 'Z';
  const std::vector<Case> cases = {
      {"MZ", {'M', 'Z', 0x90, 0x00}, Failure::kAlreadyExe},
      {"ZM", {'Z', 'M', 0x90}, Failure::kAlreadyExe},
      {"MZ alone", {'M', 'Z'}, Failure::kAlreadyExe},
      {"M alone", {'M'}, Failure::kNone},
      {"mz in lower case", {'m', 'z', 0x90}, Failure::kNone},
      {"one byte too many", Bytes(0xFF01, 0x90), Failure::kTooLarge},
      {"large EXE file", big_exe, Failure::kAlreadyExe},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Convert(c.com).failure, c.failure) << c.name;
  }
}

}  // namespace
}  // namespace comtoexe
