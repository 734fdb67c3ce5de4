// SPDX-License-Identifier: MIT
// Plain EXE files: the header checks, and the writer's layout.
#include <gtest/gtest.h>

#include <cstring>

#include "formats/exe_file.h"
#include "formats/format_error.h"

namespace formats {
namespace {

using Bytes = std::vector<uint8_t>;

// A file with a 32-byte header, `image` bytes of image and `trailer` bytes behind it.
Bytes MakeFile(size_t image, size_t trailer, uint16_t relocations = 0) {
  MzHeader h{};
  h.signature[0] = 'M';
  h.signature[1] = 'Z';
  // The trailer is left out of the size on purpose: the header declares only header and image. For
  // a 1000-byte image the size is 1032, which gives 3 pages with 8 bytes in the last. An exact
  // multiple of 512 gives 0 there, meaning a full page.
  const size_t size = 32 + image;
  h.pages = static_cast<uint16_t>((size + 511) / 512);
  h.last_page_bytes = static_cast<uint16_t>(size % 512);
  h.header_paras = 2;
  h.relocations = relocations;
  // The table starts right behind the 28 bytes of standard fields, which leaves room for one
  // four-byte entry in the 32-byte header.
  h.reloc_offset = 0x1C;
  Bytes file(size + trailer, 0xAB);
  std::memcpy(file.data(), &h, sizeof h);
  return file;
}

void SetWord(Bytes& file, size_t at, uint16_t w) {
  // Words are stored low byte first, as the header has them.
  file[at] = static_cast<uint8_t>(w);
  file[at + 1] = static_cast<uint8_t>(w >> 8);
}

TEST(ExeFileTest, SplitsHeaderImageAndTrailer) {
  Bytes file = MakeFile(1000, 77, 1);
  // The entry is an offset followed by a segment: 0003h:0012h is 3 * 16 + 12h = 42h, the linear
  // address expected below.
  SetWord(file, 0x1C, 0x12);
  SetWord(file, 0x1E, 0x3);
  const ExeFile exe = ParseExe(file);
  EXPECT_EQ(exe.image.size(), 1000u);
  EXPECT_EQ(exe.trailer.size(), 77u);
  ASSERT_EQ(exe.relocations.size(), 1u);
  EXPECT_EQ(LinearAddress(exe.relocations[0]), 0x42u);
  EXPECT_EQ(DeclaredFileSize(exe.header), 1032u);
}

TEST(ExeFileTest, RefusesFilesDosCouldNotLoad) {
  struct Case {
    const char* name;
    Bytes file;
    Problem problem;
  };
  // The signature with its letters swapped is accepted too, so it is checked here and not among
  // the refused files.
  Bytes zm = MakeFile(100, 0);
  zm[0] = 'Z';
  zm[1] = 'M';
  EXPECT_NO_THROW(ParseExe(zm));
  Bytes no_pages = MakeFile(100, 0);
  // The damaged fields are the last page's bytes at 2, the page count at 4 and the header's
  // paragraphs at 8. Each starts from a valid 132-byte file, so the one change decides the
  // outcome.
  SetWord(no_pages, 4, 0);
  Bytes big_last_page = MakeFile(100, 0);
  SetWord(big_last_page, 2, 513);
  Bytes big_header = MakeFile(100, 0);
  SetWord(big_header, 8, 9);  // 144 bytes of header in a 132-byte file
  Bytes small_header = MakeFile(100, 0);
  // One paragraph is 16 bytes, less than the 28 that the fields take.
  SetWord(small_header, 8, 1);
  Bytes pages_past_end = MakeFile(100, 0);
  // Two pages with a full last one declare 1024 bytes, but the file has 132.
  SetWord(pages_past_end, 4, 2);
  SetWord(pages_past_end, 2, 0);
  // 40 entries of 4 bytes from 1Ch on would end at byte 188 of a 132-byte file.
  Bytes relocs_past_end = MakeFile(100, 0, 40);
  const Bytes whole = MakeFile(100, 0);
  const Bytes cut_header(whole.begin(), whole.begin() + 27);
  const std::vector<Case> cases = {
      {"empty", {}, Problem::kNotExe},
      {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, Problem::kNotExe},
      {"signature only", Bytes{'M', 'Z'}, Problem::kHeaderTruncated},
      {"27 header bytes", cut_header, Problem::kHeaderTruncated},
      {"no pages", no_pages, Problem::kBadHeaderSizes},
      {"last page over 512", big_last_page, Problem::kBadHeaderSizes},
      {"header larger than the file", big_header, Problem::kBadHeaderSizes},
      {"header shorter than its fields", small_header, Problem::kBadHeaderSizes},
      {"pages past the end", pages_past_end, Problem::kFileTruncated},
      {"relocations past the end", relocs_past_end, Problem::kRelocsPastFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ParseExe(c.file);
      // Reached only when ParseExe returns; the failure is recorded without leaving the loop, so
      // the remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const FormatError& e) {
      EXPECT_EQ(e.problem(), c.problem) << e.what();
    }
  }
}

TEST(ExeFileTest, WriterPutsRelocationsAt1ChAndPadsTheHeader) {
  // header_paras and reloc_offset stay unset, so the values checked below have to come from
  // WriteExe, while ip and min_alloc must pass through unchanged.
  ExeFile exe;
  exe.header.signature[0] = 'M';
  exe.header.signature[1] = 'Z';
  exe.header.ip = 0x1234;
  exe.header.min_alloc = 5;
  exe.image.assign(600, 0x5A);
  exe.trailer = {1, 2, 3};
  exe.relocations = {{1, 2}, {3, 4}};
  const Bytes file = WriteExe(exe);
  ASSERT_EQ(file.size(), 48u + 600u + 3u);  // 1Ch + 8 bytes of table, padded to 30h
  const ExeFile back = ParseExe(file);
  EXPECT_EQ(back.header.header_paras, 3);
  EXPECT_EQ(back.header.reloc_offset, 0x1C);
  EXPECT_EQ(back.header.ip, 0x1234);
  EXPECT_EQ(back.header.min_alloc, 5);
  EXPECT_EQ(back.image, exe.image);
  EXPECT_EQ(back.trailer, exe.trailer);
  ASSERT_EQ(back.relocations.size(), 2u);
  EXPECT_EQ(back.relocations[1].segment, 4);
  // 48 bytes of header and 600 of image; the three trailer bytes are not declared.
  EXPECT_EQ(DeclaredFileSize(back.header), 648u);
}

}  // namespace
}  // namespace formats
