// SPDX-License-Identifier: MIT
// Unpacking of EXEPACK files in memory: the project's packed test programs, small hand-made files
// for each command and field, and damaged files.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/tools/test_support.h"
#include "tools/upackexe/unpack.h"
#include "tools/upackexe/upackexe_text.h"

namespace upackexe {
namespace {

namespace fs = std::filesystem;
using tools::test::Bytes;

// The originals lie in the folder itself, their packed forms under the same names in packed16 and
// packed18.
const fs::path kTestData = TESTDATA_DIR;

// Overwrites a little-endian word that is already there: 0x0800 is stored as 00 08. at() throws on
// a wrong offset, so a mistake in a test cannot write outside the buffer.
void PutWord(Bytes& data, size_t at, uint16_t value) {
  data.at(at) = static_cast<uint8_t>(value & 0xFF);
  data.at(at + 1) = static_cast<uint8_t>(value >> 8);
}

void AppendWord(Bytes& data, uint16_t value) {
  data.push_back(static_cast<uint8_t>(value & 0xFF));
  data.push_back(static_cast<uint8_t>(value >> 8));
}

// A small packed file made field by field. The packed data is padded with FFh to a paragraph.
struct HandPacked {
  // 18 with a skip_len field, 16 without one. Build leaves the field out for 16, so skip_len has
  // to stay 1 there.
  uint32_t vars_size = 18;
  // One more than the number of paragraphs between the padded packed data and the variables block;
  // 1 means none.
  uint16_t skip_len = 1;
  // Size of the unpacked image in paragraphs. The default stream gives 9 bytes left in place, 20
  // filled and 3 copied: 32 bytes, so 2. Change it together with `packed`.
  uint16_t dest_len = 2;
  // "ABCDEFGHI" stays as it is; fill 20 x 55h (last command); copy "xyz".
  Bytes packed = {'A', 'B', 'C',  'D', 'E', 'F', 'G', 'H', 'I', 0x55,
                  20,  0,   0xB1, 'x', 'y', 'z', 3,   0,   0xB2};
  // Relocation offsets by group; groups not listed are written as empty. The word at 0x001C ends
  // at 0x001E, just inside the 32-byte image.
  std::vector<std::vector<uint16_t>> groups = {{0x0002, 0x001C}};
  Bytes trailer;

  static constexpr size_t kHeaderSize = 32;
  static constexpr size_t kCodeSize = 8;

  // The 19 default bytes round up to 32; a size that is a multiple of 16 gets no padding.
  size_t packed_padded() const { return (packed.size() + 15) / 16 * 16; }
  // The segment of the variables block, counted from the image start. By default 32 / 16 + 1 - 1 =
  // 2, which puts the block at file offset 32 + 32 = 64.
  uint16_t cs() const { return static_cast<uint16_t>(packed_padded() / 16 + skip_len - 1); }
  // File offsets of the variables block, the message and the relocation table.
  size_t vars_at() const { return kHeaderSize + cs() * 16u; }
  // By default 64 + 18 + 8 = 90.
  size_t message_at() const { return vars_at() + vars_size + kCodeSize; }
  // The message takes 22 bytes, so the table starts at 112 by default. Changing the text in Build
  // means changing this number.
  size_t table_at() const { return message_at() + 22; }

  Bytes Build() const {
    Bytes image = packed;
    image.resize(packed_padded(), 0xFF);
    // The skipped paragraphs are zeros and not FFh, so an unpacker that ignores skip_len meets a 0
    // as its first command instead of more padding.
    image.resize(image.size() + (skip_len - 1u) * 16u, 0);
    Bytes area;
    // Offsets in the block: IP at 0, CS at 2, an unused zero at 4, the size of the whole area at
    // 6, SP at 8, SS at 10, dest_len at 12. The damage cases patch the words at 6 and 14 by these
    // offsets.
    for (uint16_t w : {uint16_t{0x0004}, uint16_t{0x0001}, uint16_t{0}, uint16_t{0},
                       uint16_t{0x0100}, uint16_t{0x0001}, dest_len}) {
      AppendWord(area, w);
    }
    // The extra word moves the RB signature from offset 14 to 16, so the signature ends the block
    // in both layouts.
    if (vars_size == 18) AppendWord(area, skip_len);
    area.push_back('R');
    area.push_back('B');
    // Filler where the unpacking code would be; it is there to keep the message at its distance
    // from the block.
    area.resize(area.size() + kCodeSize, 0x90);
    const std::string message = "Packed file is corrupt";
    area.insert(area.end(), message.begin(), message.end());
    // The table has no length of its own, so all 16 groups are written, an empty one as a zero
    // count. The default table takes 6 + 15 * 2 = 36 bytes.
    for (size_t g = 0; g < 16; ++g) {
      const std::vector<uint16_t> none;
      const std::vector<uint16_t>& group = g < groups.size() ? groups[g] : none;
      AppendWord(area, static_cast<uint16_t>(group.size()));
      for (uint16_t offset : group) AppendWord(area, offset);
    }
    // Filled in last, when the length is known: 18 + 8 + 22 + 36 = 84 by default.
    PutWord(area, 6, static_cast<uint16_t>(area.size()));
    image.insert(image.end(), area.begin(), area.end());

    Bytes file(kHeaderSize, 0);
    file[0] = 'M';
    file[1] = 'Z';
    const size_t size = kHeaderSize + image.size();
    // Bytes in the last page, then pages rounded up. The default file of 148 bytes gives 148 and
    // 1; a multiple of 512 gives 0, which means a full last page.
    PutWord(file, 2, static_cast<uint16_t>(size % 512));
    PutWord(file, 4, static_cast<uint16_t>((size + 511) / 512));
    PutWord(file, 8, kHeaderSize / 16);
    PutWord(file, 0x0A, 0x0010);
    PutWord(file, 0x0C, 0xFFFF);
    PutWord(file, 0x0E, cs());
    PutWord(file, 0x10, 0x0080);
    // The entry point lies right behind the variables block, so IP equals the block's size and
    // tells the two layouts apart.
    PutWord(file, 0x14, static_cast<uint16_t>(vars_size));
    PutWord(file, 0x16, cs());
    PutWord(file, 0x18, 0x1C);
    file.insert(file.end(), image.begin(), image.end());
    // Appended after the header's size was set, so these bytes count as data behind the image.
    file.insert(file.end(), trailer.begin(), trailer.end());
    return file;
  }
};

Bytes Image(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

// Lets an expected image be put together from runs and single bytes.
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The same program in both layouts must give the same image, relocations and registers. The
// registers expected are those of the variables block, not those of the packed file's header.
TEST(Unpack, HandPackedFileInBothVariables) {
  for (const uint32_t vars_size : {16u, 18u}) {
    HandPacked hand;
    hand.vars_size = vars_size;
    const Result result = Unpack(hand.Build());
    ASSERT_EQ(result.failure, Failure::kNone) << vars_size;
    const tools::test::LoadedExe exe = tools::test::LoadExe(result.unpacked.exe);
    EXPECT_EQ(exe.image, Image("ABCDEFGHI" + std::string(20, '\x55') + "xyz"));
    EXPECT_EQ(exe.fixups, (std::vector<uint32_t>{0x0002, 0x001C}));
    EXPECT_EQ(exe.ip, 0x0004);
    EXPECT_EQ(exe.cs, 0x0001);
    EXPECT_EQ(exe.sp, 0x0100);
    EXPECT_EQ(exe.ss, 0x0001);
    EXPECT_EQ(result.unpacked.vars_size, vars_size);
    EXPECT_EQ(result.unpacked.relocations, 2u);
    // Without a trailer, the file is as long as its header says.
    EXPECT_EQ(result.unpacked.file_size, result.unpacked.expected_size);
  }
}

TEST(Unpack, SkipLengthMovesTheEndOfThePackedData) {
  HandPacked hand;
  // CS rises from 2 to 4 with two zero paragraphs in front of it, while the packed data and
  // dest_len stay the same; so must the image.
  hand.skip_len = 3;
  const Result result = Unpack(hand.Build());
  ASSERT_EQ(result.failure, Failure::kNone);
  EXPECT_EQ(tools::test::LoadExe(result.unpacked.exe).image,
            Image("ABCDEFGHI" + std::string(20, '\x55') + "xyz"));
}

// Streams given byte by byte (dest_len in paragraphs) and what they unpack to.
TEST(Unpack, CommandStreams) {
  struct Case {
    const char* name;
    Bytes packed;
    uint16_t dest_len;
    Failure failure;
    Bytes image;
  };
  // 32 bytes of packed data that end in 16 and in 17 padding bytes.
  Bytes sixteen_pads(12, 'p');
  // 12 + 4 + 16 = 32 bytes, already whole paragraphs, so Build adds no padding and the count stays
  // exact.
  sixteen_pads.insert(sixteen_pads.end(), {0xAA, 16, 0, 0xB1});
  sixteen_pads.insert(sixteen_pads.end(), 16, 0xFF);
  Bytes seventeen_pads(11, 'p');
  seventeen_pads.insert(seventeen_pads.end(), {0xAA, 16, 0, 0xB1});
  // One FFh more than the unpacker skips: the seventeenth is taken for a command and refused.
  seventeen_pads.insert(seventeen_pads.end(), 17, 0xFF);
  // Streams are read from the right: command, count word, then the fill byte or the bytes to copy.
  // B0h fills and B2h copies; with the low bit set, the command is the last. Unpacking goes on in
  // place, so whatever lies below the last write stays. For count FFFFh, offsets 1 to FFFFh are
  // filled and offset 0 still holds the fill byte, 11h. With 16 padding bytes, even the command's
  // own bytes AA 10 00 B1 remain in the image.
  const std::vector<Case> cases = {
      {"one fill", {0xAA, 16, 0, 0xB1}, 1, Failure::kNone, Bytes(16, 0xAA)},
      {"copy then fill below it",
       {0x77, 12, 0, 0xB1, 'a', 'b', 'c', 'd', 4, 0, 0xB2},
       1,
       Failure::kNone,
       Image(std::string(12, '\x77') + "abcd")},
      {"bytes below the last command stay",
       {'P', 'Q', 0xEE, 14, 0, 0xB1},
       1,
       Failure::kNone,
       Image("PQ" + std::string(14, '\xEE'))},
      {"count word FFFFh", {0x11, 0xFF, 0xFF, 0xB1}, 0x1000, Failure::kNone, Bytes(0x10000, 0x11)},
      {"16 padding bytes", sixteen_pads, 2, Failure::kNone,
       Join({Bytes(12, 'p'), {0xAA, 16, 0, 0xB1}, Bytes(16, 0xAA)})},
      {"17 padding bytes", seventeen_pads, 2, Failure::kBadCommand, {}},
      {"only padding", Bytes(16, 0xFF), 1, Failure::kStreamPastData, {}},
      {"fill past the image start", {0xAA, 64, 0, 0xB1}, 2, Failure::kStreamPastImage, {}},
      {"copy past the image start", {'a', 'b', 'c', 3, 0, 0xB3}, 0, Failure::kStreamPastImage, {}},
      {"copy past the data start", {'x', 16, 0, 0xB3}, 2, Failure::kStreamPastData, {}},
      {"fill without its byte", {16, 0, 0xB1}, 1, Failure::kStreamPastData, {}},
      {"no last command", {0xAA, 4, 0, 0xB0}, 1, Failure::kStreamPastData, {}},
      {"unknown command", {0xAA, 4, 0, 0xB4}, 1, Failure::kBadCommand, {}},
      // The fill overwrites the copy's command bytes before they are read, as in memory.
      {"fill over unread commands",
       {'x', 'y', 'z', 3, 0, 0xB3, 0x55, 12, 0, 0xB0},
       1,
       Failure::kBadCommand,
       {}},
  };
  for (const Case& c : cases) {
    HandPacked hand;
    hand.packed = c.packed;
    hand.dest_len = c.dest_len;
    // Most of these images are 16 bytes long; the default relocation at 0x001C would lie outside
    // them and hide the result of the stream.
    hand.groups = {};
    const Result result = Unpack(hand.Build());
    ASSERT_EQ(result.failure, c.failure) << c.name;
    if (c.failure == Failure::kNone) {
      EXPECT_EQ(tools::test::LoadExe(result.unpacked.exe).image, c.image) << c.name;
    }
  }
}

// Damaged headers and tables: each case changes one thing of a good file.
TEST(Unpack, DamagedFiles) {
  struct Case {
    const char* name;
    // Also gets the HandPacked that built the file, for the offsets of its parts.
    std::function<void(Bytes&, const HandPacked&)> damage;
    Failure failure;
  };
  // The numbers are chosen against the default file: 148 bytes, CS 2, an 84-byte area. Page count
  // 40 claims 39 * 512 + 148 = 20116 bytes. A skip_len of 5 takes 4 paragraphs off the 2 there
  // are. The relocation at 0x001F needs the byte at 32, one past the image. The single header
  // relocation fits at 1Ch in the header, so that file is refused as not EXEPACK and not for its
  // bounds.
  const std::vector<Case> cases = {
      {"truncated header", [](Bytes& f, const HandPacked&) { f.resize(20); },
       Failure::kTruncatedHeader},
      {"no signature", [](Bytes& f, const HandPacked&) { f[0] = 'X'; }, Failure::kNotExe},
      {"ZM signature",
       [](Bytes& f, const HandPacked&) {
         // DOS takes the two letters in either order, so this file must still unpack.
         f[0] = 'Z';
         f[1] = 'M';
       },
       Failure::kNone},
      {"page count past the file", [](Bytes& f, const HandPacked&) { PutWord(f, 4, 40); },
       Failure::kImagePastFile},
      {"file cut short", [](Bytes& f, const HandPacked&) { f.resize(f.size() - 1); },
       Failure::kImagePastFile},
      {"no pages", [](Bytes& f, const HandPacked&) { PutWord(f, 4, 0); }, Failure::kBadHeader},
      {"header past the image", [](Bytes& f, const HandPacked&) { PutWord(f, 8, 0x0800); },
       Failure::kBadHeader},
      {"relocation count past the file", [](Bytes& f, const HandPacked&) { PutWord(f, 6, 0x4000); },
       Failure::kRelocationsPastFile},
      {"relocation table offset past the file",
       [](Bytes& f, const HandPacked&) {
         // One entry, so that the table has a length and its offset counts.
         PutWord(f, 6, 1);
         PutWord(f, 0x18, 0xFFF0);
       },
       Failure::kRelocationsPastFile},
      {"header relocations", [](Bytes& f, const HandPacked&) { PutWord(f, 6, 1); },
       Failure::kNotExepack},
      {"IP not at a variables block", [](Bytes& f, const HandPacked&) { PutWord(f, 0x14, 0x20); },
       Failure::kNotExepack},
      {"no RB signature",
       [](Bytes& f, const HandPacked& h) { f[h.vars_at() + h.vars_size - 1] = 'X'; },
       Failure::kNotExepack},
      {"CS past the image", [](Bytes& f, const HandPacked&) { PutWord(f, 0x16, 0x0100); },
       Failure::kNotExepack},
      {"exepack_size past the image",
       [](Bytes& f, const HandPacked& h) { PutWord(f, h.vars_at() + 6, 0x0800); },
       Failure::kVarsPastImage},
      {"exepack_size below the variables",
       [](Bytes& f, const HandPacked& h) { PutWord(f, h.vars_at() + 6, 4); },
       Failure::kVarsPastImage},
      {"message erased", [](Bytes& f, const HandPacked& h) { f[h.message_at()] = 'p'; },
       Failure::kNoMessage},
      {"skip_len 0", [](Bytes& f, const HandPacked& h) { PutWord(f, h.vars_at() + 14, 0); },
       Failure::kBadSkipLength},
      {"skip_len past the packed data",
       [](Bytes& f, const HandPacked& h) { PutWord(f, h.vars_at() + 14, 5); },
       Failure::kBadSkipLength},
      {"group count past the table",
       [](Bytes& f, const HandPacked& h) { PutWord(f, h.table_at(), 0x7000); },
       Failure::kRelocTablePastEnd},
      {"table cut by exepack_size",
       [](Bytes& f, const HandPacked& h) {
         const size_t size_at = h.vars_at() + 6;
         // From 84 to 82, which cuts off the last group's count word though the bytes are still in
         // the file.
         PutWord(f, size_at, static_cast<uint16_t>(f[size_at] + (f[size_at + 1] << 8) - 2));
       },
       Failure::kRelocTablePastEnd},
      {"relocation past the image",
       [](Bytes& f, const HandPacked& h) { PutWord(f, h.table_at() + 2, 0x001F); },
       Failure::kRelocationOutside},
  };
  for (const Case& c : cases) {
    const HandPacked hand;
    // Built afresh for each case, so damage does not add up.
    Bytes file = hand.Build();
    c.damage(file, hand);
    EXPECT_EQ(Unpack(file).failure, c.failure) << c.name;
  }
}

struct Program {
  const char* name;
  // Whether the packed file has data behind its image.
  bool overlay;
};
// Each name must exist in the test data folder and in both packed subfolders.
const Program kPrograms[] = {{"RELOCS.EXE", false}, {"BIG.EXE", false}, {"OVERLAY.EXE", true}};

// The packed test programs unpack to their originals: same image, relocations and registers.
TEST(Unpack, ProjectProgramsRoundTrip) {
  for (const Program& p : kPrograms) {
    const Bytes original_file = tools::test::ReadBytes(kTestData / p.name);
    const tools::test::LoadedExe original = tools::test::LoadExe(original_file);
    for (const char* variant : {"packed16", "packed18"}) {
      const Bytes packed = tools::test::ReadBytes(kTestData / variant / p.name);
      const Result result = Unpack(packed);
      ASSERT_EQ(result.failure, Failure::kNone) << variant << "/" << p.name;
      const tools::test::LoadedExe unpacked = tools::test::LoadExe(result.unpacked.exe);
      EXPECT_EQ(unpacked.image, original.image) << variant << "/" << p.name;
      EXPECT_EQ(unpacked.fixups, original.fixups) << variant << "/" << p.name;
      EXPECT_EQ(unpacked.cs, original.cs);
      EXPECT_EQ(unpacked.ip, original.ip);
      EXPECT_EQ(unpacked.ss, original.ss);
      EXPECT_EQ(unpacked.sp, original.sp);
      // Only a lower bound: the unpacked file may ask for more memory than the original, but not
      // for less.
      EXPECT_GE(unpacked.min_alloc, original.min_alloc);
      EXPECT_EQ(result.unpacked.vars_size, std::string(variant) == "packed16" ? 16u : 18u);
      EXPECT_EQ(result.unpacked.file_size, packed.size());
      // The size by the header falls short of the file's size exactly when there is data behind
      // the image.
      EXPECT_EQ(result.unpacked.expected_size < packed.size(), p.overlay) << p.name;
    }
  }
}

// Cut and scrambled packed files end in a failure or a result, never in a crash or a hang.
TEST(Unpack, SurvivesDamage) {
  // A fixed seed, so a failing round comes back on the next run. An extra draw, or another file in
  // front, changes all the damage that follows.
  std::mt19937 random(1234);
  for (const char* file : {"packed16/RELOCS.EXE", "packed18/OVERLAY.EXE", "packed18/BIG.EXE"}) {
    const Bytes packed = tools::test::ReadBytes(kTestData / file);
    ASSERT_FALSE(packed.empty()) << file;
    // Cuts stop short of this size: OVERLAY.EXE cut behind its image is still a complete program
    // and may unpack.
    const uint32_t image_end = Unpack(packed).unpacked.expected_size;
    // Every size up to 64, then growing steps (11 bytes at 640): dense over the header, quick over
    // large files.
    for (size_t size = 0; size < image_end; size += 1 + size / 64) {
      const Bytes cut(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(size));
      EXPECT_NE(Unpack(cut).failure, Failure::kNone) << file << " cut to " << size;
    }
    for (int round = 0; round < 300; ++round) {
      Bytes scrambled = packed;
      for (int flips = 0; flips < 4; ++flips) {
        // Positions may repeat and a byte may get its old value, so a round changes four bytes at
        // most and perhaps none.
        scrambled[random() % scrambled.size()] = static_cast<uint8_t>(random());
      }
      const Result result = Unpack(scrambled);
      // Success is allowed, since a changed literal byte still makes a valid stream. The result
      // must then hold at least its 32-byte header.
      if (result.failure == Failure::kNone) {
        EXPECT_GE(result.unpacked.exe.size(), 32u);
      }
    }
  }
}

TEST(UnpackReport, OverlayRowTokens) {
  // The second pair is the widest: the largest 32-bit count, and 65535 pages of 512 bytes.
  for (const auto& [counted, expected] :
       std::vector<std::pair<uint32_t, uint32_t>>{{3256, 696}, {4294967295u, 33553920}, {1, 0}}) {
    const std::string row = OverlayRow(counted, expected);
    const std::vector<std::string> tokens = tools::test::Tokens(row);
    ASSERT_GE(tokens.size(), 11u) << row;
    EXPECT_EQ(tokens[4], std::to_string(counted)) << row;
    EXPECT_EQ(tokens[10], std::to_string(expected)) << row;
    EXPECT_NE(row.find("octets alors qu'il devrait faire"), std::string::npos) << row;
    EXPECT_LE(tools::test::Columns(row), 80u) << row;
  }
}

TEST(UnpackReport, FailureRowsFitOnOneScreenRow) {
  // Walks the enumeration by number, so a failure added before the first or after the last of
  // these two is not covered until the bounds change.
  for (int f = static_cast<int>(Failure::kTruncatedHeader);
       f <= static_cast<int>(Failure::kRelocationOutside); ++f) {
    // A full 8.3 name, the longest DOS allows. The prefix takes 24 columns, which leaves 56 for
    // the failure text.
    const std::string row = "Erreur : ABCDEFGH.EXE : " + FailureText(static_cast<Failure>(f));
    EXPECT_LE(tools::test::Columns(row), 80u) << row;
    EXPECT_EQ(row.find('\n'), std::string::npos) << row;
  }
}

}  // namespace
}  // namespace upackexe
