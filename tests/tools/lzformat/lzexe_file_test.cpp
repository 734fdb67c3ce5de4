// SPDX-License-Identifier: MIT
// Compressed programs: the 0.91 layout field by field, round trips, the 0.90 reader, and the
// refusals of both directions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "lz090_writer.h"
#include "synthetic_program.h"
#include "tools/lzformat/lz_format.h"
#include "tools/lzformat/lzexe_file.h"
#include "tools/lzformat/stub_image.h"

namespace lzformat {
namespace {

using Bytes = std::vector<uint8_t>;

// Compresses synthetic programs, takes the result apart, unpacks it again, and checks which
// refusal bad input brings. Program sets the registers and memory limits to known values, so
// header fields can be compared with plain numbers, and SortedLinear makes relocation lists
// comparable whatever their order. Fields of the stub are found from the header's CS, which has to
// be read before anything in that segment. The refusal tests expect a FormatError and mostly
// compare its Problem too, so a file refused for the wrong reason also fails.
uint16_t WordAt(const Bytes& b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
// Rounds up: 0 bytes take 0 paragraphs, 1 and 16 take 1, and 17 take 2.
uint32_t Paras(size_t bytes) {
  return static_cast<uint32_t>((bytes + 15) / 16);
}

// Compares addresses because different pairs can name one place: offset 10h in segment 0 and
// offset 0 in segment 1 are both address 16. Duplicates stay in the list, so a relocation written
// twice shows up.
std::vector<uint32_t> SortedLinear(const std::vector<tools::ExeRelocation>& relocs) {
  std::vector<uint32_t> out;
  for (const auto& r : relocs) out.push_back(LinearAddress(r));
  std::sort(out.begin(), out.end());
  return out;
}

// The four register values all differ, so two fields swapped on the way cannot go unnoticed.
ExeFile Program(size_t image_bytes, uint32_t seed, uint16_t min_alloc, uint16_t max_alloc) {
  ExeFile exe = test::SyntheticProgram(image_bytes, seed);
  exe.header.min_alloc = min_alloc;
  exe.header.max_alloc = max_alloc;
  exe.header.cs = 0x12;
  exe.header.ip = 0x345;
  exe.header.ss = 0x678;
  exe.header.sp = 0x9AB;
  return exe;
}

TEST(LzexeFileTest, WritesThe091Layout) {
  const ExeFile exe = Program(90000, 4, 0x40, 0x2000);
  const CompressedProgram p = CompressExe(exe);
  const Bytes& f = p.file;
  const tools::ExeHeader h = ReadHeader(f);
  EXPECT_EQ(std::memcmp(f.data() + 0x1C, "LZ91", 4), 0);
  EXPECT_EQ(h.header_paras, 2);
  EXPECT_EQ(h.relocations, 0);
  EXPECT_EQ(h.ip, kEntryIp);

  // CS counts paragraphs from the end of the 20h-byte header: a CS of 100h means file offset
  // 1020h.
  const size_t cs = 0x20 + h.cs * 16u;
  DataBlock b{};
  std::memcpy(&b, f.data() + cs, sizeof b);
  EXPECT_EQ(b.ip, 0x345);
  EXPECT_EQ(b.cs, 0x12);
  EXPECT_EQ(b.sp, 0x9AB);
  EXPECT_EQ(b.ss, 0x678);
  EXPECT_EQ(b.packed_paras, h.cs);
  // The stream fills the space between header and stub, so its length in paragraphs and CS have to
  // be the same number.
  EXPECT_EQ(b.packed_paras, Paras(p.stream_bytes));
  EXPECT_EQ(cs + b.stub_bytes, f.size());
  EXPECT_EQ(DeclaredFileSize(h), f.size());

  // The stub's code fills at most the 330 bytes from CS:000Eh to CS:0158h.
  const std::span<const uint8_t> stub = StubTemplate();
  // Stops the test here if the code would reach into the relocation table, before the comparison
  // below reads that many bytes.
  ASSERT_LE(stub.size(), kRelocTable091);
  // Starts at the entry point because the bytes before it hold the data block, which differs from
  // program to program.
  EXPECT_TRUE(std::equal(stub.begin() + kEntryIp, stub.end(),
                         f.begin() + static_cast<std::ptrdiff_t>(cs + kEntryIp)));

  const Bytes table(f.begin() + static_cast<std::ptrdiff_t>(cs + kRelocTable091), f.end());
  EXPECT_EQ(SortedLinear(DecodeRelocs091(table)), SortedLinear(exe.relocations));
  const DecodedStream d =
      DecodeStream(Bytes(f.begin() + 0x20, f.begin() + static_cast<std::ptrdiff_t>(cs)), 1 << 20);
  EXPECT_EQ(d.data, exe.image);

  // Both memory limits grow by this one sum. The decompressor has to take the same sum off again
  // to restore the program's own limits.
  const uint32_t extra = b.gap_paras + Paras(b.stub_bytes) + kExtraAllocParas;
  EXPECT_EQ(h.min_alloc, 0x40 + extra);
  EXPECT_EQ(h.max_alloc, 0x2000 + extra);
  // Memory while unpacking: the moved stream stays ahead of the writes, the program stays below
  // the moved decompressor, the stack lies above it.
  EXPECT_GE(b.gap_paras * 16u, d.in_place_margin);
  EXPECT_GE((b.gap_paras + b.packed_paras) * 16u, exe.image.size());
  // Offset 0Ah is the gap field of the data block; the value standing there in the template is a
  // lower bound for every written gap.
  EXPECT_GE(b.gap_paras, WordAt(Bytes(stub.begin(), stub.end()), 0x0A));
  EXPECT_EQ(h.ss, b.packed_paras + b.gap_paras + Paras(b.stub_bytes));
  // The loaded file takes packed + stub paragraphs, and the added memory is gap + stub +
  // kExtraAllocParas. SS starts after packed + gap + stub, which leaves stub + kExtraAllocParas
  // paragraphs, and SP has to stay within them.
  EXPECT_LE(h.sp, (Paras(b.stub_bytes) + kExtraAllocParas) * 16u);
}

TEST(LzexeFileTest, RoundTripsPrograms) {
  struct Case {
    std::string name;
    ExeFile exe;
  };
  std::vector<Case> cases;
  cases.push_back({"small, maxalloc FFFFh", Program(3000, 1, 0, 0xFFFF)});
  cases.push_back({"over 64 KiB", Program(200000, 2, 0x100, 0x8000)});
  cases.push_back({"no relocations", Program(20000, 3, 0x10, 0x10)});
  // back() is the case pushed just above, so such a change has to come before the next push_back.
  cases.back().exe.relocations.clear();
  cases.push_back({"one byte image", Program(1, 4, 0, 0xFFFF)});
  // A relocation patches a two-byte word, which an image of one byte cannot hold; the compressor
  // would refuse the program.
  cases.back().exe.relocations.clear();
  cases.push_back({"empty image", Program(0, 4, 0, 0xFFFF)});
  cases.back().exe.relocations.clear();
  cases.push_back({"zeros, large gap", Program(300000, 5, 0x20, 0xFFFF)});
  std::fill(cases.back().exe.image.begin(), cases.back().exe.image.end(), 0);
  cases.push_back({"with trailer", Program(5000, 6, 0, 0xFFFF)});
  cases.back().exe.trailer = test::RandomBytes(700, 6);
  cases.push_back({"relocation in the last word", Program(4000, 7, 0, 0xFFFF)});
  // The word at 3998 covers bytes 3998 and 3999, the last two of the image. Address 1 is the
  // lowest one allowed, as 0 is refused, and the list is deliberately out of order.
  cases.back().exe.relocations = {{3998, 0}, {1, 0}, {0x10, 0x10}};

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CompressedProgram p = CompressExe(c.exe);
    // Ends the test if the signature is wrong, as the fields compared below would then mean
    // nothing.
    ASSERT_EQ(LzSignature(p.file), LzVersion::k091);
    const UnpackedProgram u = DecompressExe(p.file);
    EXPECT_EQ(u.version, LzVersion::k091);
    const tools::ExeHeader& a = c.exe.header;
    const tools::ExeHeader& b = u.exe.header;
    EXPECT_EQ(u.exe.image, c.exe.image);
    EXPECT_EQ(u.exe.trailer, c.exe.trailer);
    EXPECT_EQ(SortedLinear(u.exe.relocations), SortedLinear(c.exe.relocations));
    EXPECT_EQ(b.ip, a.ip);
    EXPECT_EQ(b.cs, a.cs);
    EXPECT_EQ(b.ss, a.ss);
    EXPECT_EQ(b.sp, a.sp);
    EXPECT_EQ(b.min_alloc, a.min_alloc);
    EXPECT_EQ(b.max_alloc, a.max_alloc);
    // And through the file writer: DOS loads the same program.
    const ExeFile back = ParseExe(WriteExe(u.exe));
    EXPECT_EQ(back.image, c.exe.image);
    EXPECT_EQ(SortedLinear(back.relocations), SortedLinear(c.exe.relocations));
  }
}

TEST(LzexeFileTest, Reads090Layout) {
  // 150000 bytes reach past 20000h, so relocations can fall into groups 0, 1 and 2 of the 0.90
  // table.
  ExeFile exe = Program(150000, 8, 0x30, 0x4000);
  exe.trailer = {9, 8, 7};
  const Bytes file = test::WriteLz090(exe);
  ASSERT_EQ(LzSignature(file), LzVersion::k090);
  const UnpackedProgram u = DecompressExe(file);
  EXPECT_EQ(u.version, LzVersion::k090);
  EXPECT_EQ(u.exe.image, exe.image);
  EXPECT_EQ(u.exe.trailer, exe.trailer);
  EXPECT_EQ(SortedLinear(u.exe.relocations), SortedLinear(exe.relocations));
  // The writer raised both limits; getting 30h and 4000h back shows that the reader subtracts the
  // same amount.
  EXPECT_EQ(u.exe.header.min_alloc, 0x30);
  EXPECT_EQ(u.exe.header.max_alloc, 0x4000);
  EXPECT_EQ(u.exe.header.ip, 0x345);
  EXPECT_EQ(u.exe.header.ss, 0x678);
}

TEST(LzexeFileTest, CompressorRefusesRelocationsItCannotKeep) {
  struct Case {
    const char* name;
    std::vector<tools::ExeRelocation> relocs;
    Problem problem;
  };
  // The image has 1000 bytes. Segment 100h is address 4096, beyond it; a word at 999 needs byte
  // 1000, one too many; and 0010h in segment 0 meets 0000h in segment 1 at address 16.
  const std::vector<Case> cases = {
      {"past the image", {{0, 0x100}}, Problem::kRelocOutsideImage},
      {"word across the image end", {{999, 0}}, Problem::kRelocOutsideImage},
      {"at address 0", {{0, 0}}, Problem::kRelocUnencodable},
      {"twice at one address", {{0x10, 0}, {0, 1}}, Problem::kRelocUnencodable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExeFile exe = Program(1000, 9, 0, 0xFFFF);
    exe.relocations = c.relocs;
    try {
      CompressExe(exe);
      // Reached only when nothing was thrown. It records the failure without throwing, so the
      // remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const FormatError& e) {
      EXPECT_EQ(e.problem(), c.problem) << e.what();
    }
  }
  // FFF0h leaves room for 15 more paragraphs. The stub alone takes at least 22, since its
  // relocation table starts at 158h, so the sum no longer fits into 16 bits.
  ExeFile greedy = Program(1000, 9, 0xFFF0, 0xFFFF);
  EXPECT_THROW(CompressExe(greedy), FormatError);
}

TEST(LzexeFileTest, DecompressorRefusesDamagedFiles) {
  const Bytes good = CompressExe(Program(30000, 10, 0, 0xFFFF)).file;
  const size_t cs = 0x20 + WordAt(good, 0x16) * 16u;
  struct Case {
    std::string name;
    Bytes file;
    Problem problem;
  };
  std::vector<Case> cases;
  cases.push_back({"text", Bytes(100, 'x'), Problem::kNotLzexe});
  cases.push_back({"plain EXE", WriteExe(Program(100, 1, 0, 0xFFFF)), Problem::kNotLzexe});
  // One byte short of the 32-byte header, whose last four bytes are the signature.
  cases.push_back({"31 bytes", Bytes(good.begin(), good.begin() + 31), Problem::kNotLzexe});
  cases.push_back(
      {"cut in the stream", Bytes(good.begin(), good.begin() + 300), Problem::kFileTruncated});

  // Works on a fresh copy of the good file, so the damage of one case never reaches the next.
  const auto patched = [&](size_t at, uint16_t w) {
    Bytes f = good;
    f[at] = static_cast<uint8_t>(w);
    f[at + 1] = static_cast<uint8_t>(w >> 8);
    return f;
  };
  // 8000h paragraphs are 512 KiB, far more than a packed program of 30000 bytes.
  cases.push_back({"CS past the file", patched(0x16, 0x8000), Problem::kBadLayout});
  cases.push_back({"no pages", patched(0x04, 0), Problem::kBadHeaderSizes});
  // Declared size cut inside the relocation table: the table runs past the file's image.
  const uint32_t cut = static_cast<uint32_t>(cs + kRelocTable091 + 1);
  // Pages and bytes in the last page together give the size: a cut at 1000 is 2 pages with 488
  // bytes in the last.
  Bytes short_table = patched(0x04, static_cast<uint16_t>((cut + 511) / 512));
  short_table[2] = static_cast<uint8_t>(cut % 512);
  short_table[3] = static_cast<uint8_t>((cut % 512) >> 8);
  // The only table byte left within the declared size; its value makes the reader go on for more.
  short_table[cs + kRelocTable091] = 0x01;
  cases.push_back({"relocation table never ends", short_table, Problem::kRelocTableOverrun});
  // Stream bytes replaced by literals that never end: it runs into the decompressor segment.
  Bytes endless = good;
  std::fill(endless.begin() + 0x20, endless.begin() + static_cast<std::ptrdiff_t>(cs), 0xFF);
  cases.push_back({"stream without end", endless, Problem::kStreamOverrun});
  // Zeros unpack far beyond their stream; with the gap field cleared the memory the file asks
  // for no longer holds them.
  ExeFile zeros = Program(200000, 11, 0, 0xFFFF);
  std::fill(zeros.image.begin(), zeros.image.end(), 0);
  Bytes flood = CompressExe(zeros).file;
  // This file has a stream of its own length, so its stub starts elsewhere than in `good`.
  const size_t zeros_cs = 0x20 + WordAt(flood, 0x16) * 16u;
  flood[zeros_cs + 0x0A] = 0;
  flood[zeros_cs + 0x0B] = 0;
  cases.push_back({"stream writes past its image", flood, Problem::kImageOverrun});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      DecompressExe(c.file);
      ADD_FAILURE() << "accepted";
    } catch (const FormatError& e) {
      EXPECT_EQ(e.problem(), c.problem) << e.what();
    }
  }
}

}  // namespace
}  // namespace lzformat
