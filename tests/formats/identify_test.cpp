// SPDX-License-Identifier: MIT
// The identification of every kind from its bytes: tables of fixtures with the kind, version,
// flags and overlay each must give; the strength of evidence between kinds that could both
// match; the boundary cases of sizes and offsets.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "formats/diet.h"
#include "formats/identify.h"
#include "formats/lzexe.h"
#include "formats/mz_header.h"
#include "formats/new_executable.h"
#include "tests/formats/format_fixtures.h"

namespace formats {
namespace {

using test::Bytes;
using test::DietProgram;
using test::ExepackProgram;
using test::LzexeLayoutProgram;
using test::MzProgram;
using test::NewExeProgram;
using test::OwnLzexe090;
using test::OwnLzexe091;
using test::PkliteProgram;
using test::Put;
using test::PutDword;
using test::PutWord;
using test::TinyprogProgram;
using test::WwpackProgram;

using namespace std::string_view_literals;

// The bytes of NewExeProgram's file behind the 80h bytes its stub declares: an overlay for any
// kind but a new executable.
constexpr uint64_t kBehindStub = 0x100;

// A field left out of a case is an expectation too: ExpectCases compares version, flags and
// overlay every time, so the defaults demand an empty version, no flag and no overlay. The PKLITE
// case with minor byte FFh relies on this: the kind must be found, but 255 does not fit two digits
// and must give no version.
struct Case {
  std::string name;
  Bytes bytes;
  Kind kind;
  std::string version = {};
  uint8_t flags = 0;
  uint64_t overlay = 0;
};

// MemoryBytes keeps a span over the vector, not a copy, so the bytes must stay alive until
// Identify returns. The reader is built afresh for each call, so no read state passes from one
// case to the next.
Identity IdentityOf(const Bytes& bytes) {
  test::MemoryBytes file(bytes);
  return Identify(file);
}

// Comparing through KindName makes a failure print names instead of enum values. EXPECT, not
// ASSERT, lets the remaining fields and cases run after a mismatch, and the trace tells which case
// failed.
void ExpectCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Identity identity = IdentityOf(c.bytes);
    EXPECT_EQ(KindName(identity.kind), KindName(c.kind));
    EXPECT_EQ(identity.version, c.version);
    EXPECT_EQ(identity.flags, c.flags);
    EXPECT_EQ(identity.overlay, c.overlay);
  }
}

// Takes the file by value, so a fixture used by several cases stays unchanged. A plain literal
// passed as bytes ends at its first NUL; a mark that holds zero bytes needs the sv suffix.
Bytes With(Bytes file, size_t at, std::string_view bytes) {
  Put(file, at, bytes);
  return file;
}

// Like With, for one 16-bit header field. The offsets used below are the MZ header's: 2 bytes in
// the last page, 4 pages, 6 relocation count, 8 header paragraphs, 12h checksum, 14h IP, 16h CS,
// 18h relocation table.
Bytes WithWord(Bytes file, size_t at, uint16_t value) {
  PutWord(file, at, value);
  return file;
}

// Shortens the file but leaves the size its header declares, so a cut below that size must raise
// kFlagTruncated, while a cut above it just leaves a smaller overlay.
Bytes Cut(Bytes file, size_t size) {
  file.resize(size);
  return file;
}

// PKLITE's version word has the major number in the low four bits of its high byte and the minor
// number in its low byte: 010Fh is 1.15. Bit 1000h is the extra flag, so 1201h reads as 2.01 with
// kFlagExtra, and 210Ch must drop bit 2000h to give 1.12.
TEST(Identify, LzexeAndPklite) {
  const Bytes own091 = OwnLzexe091(3000);
  ExpectCases({
      {.name = "own LZEXE 0.91", .bytes = own091, .kind = Kind::kLzexe, .version = "0.91"},
      {.name = "own LZEXE 0.91 with an overlay",
       .bytes = OwnLzexe091(3000, 700),
       .kind = Kind::kLzexe,
       .version = "0.91",
       .overlay = 700},
      {.name = "LZEXE 0.90 layout",
       .bytes = OwnLzexe090(3000),
       .kind = Kind::kLzexe,
       .version = "0.90"},
      {.name = "LZEXE 0.91 entry code",
       .bytes = LzexeLayoutProgram("LZ91", false),
       .kind = Kind::kLzexe,
       .version = "0.91"},
      {.name = "LZEXE 0.91e entry code",
       .bytes = LzexeLayoutProgram("LZ91", true),
       .kind = Kind::kLzexe,
       .version = "0.91e"},
      {.name = "PKLITE 1.15",
       .bytes = PkliteProgram(0x010F),
       .kind = Kind::kPklite,
       .version = "1.15"},
      {.name = "PKLITE 1.00",
       .bytes = PkliteProgram(0x0100),
       .kind = Kind::kPklite,
       .version = "1.00"},
      {.name = "PKLITE 2.01 extra",
       .bytes = PkliteProgram(0x1201),
       .kind = Kind::kPklite,
       .version = "2.01",
       .flags = kFlagExtra},
      {.name = "PKLITE 1.12, bit 2000h is no flag",
       .bytes = PkliteProgram(0x210C),
       .kind = Kind::kPklite,
       .version = "1.12"},
      {.name = "PKLITE, a minor number of three digits",
       .bytes = PkliteProgram(0x01FF),
       .kind = Kind::kPklite},
      {.name = "PKlite spelt so",
       .bytes = With(PkliteProgram(0x010E), 0x1E, "PKlite"),
       .kind = Kind::kPklite,
       .version = "1.14"},
  });
}

// The DIET cases pick their era by position in kDietEras, so inserting or reordering eras there
// breaks the versions expected here. TINYPROG's version is what remains of the byte without C0h:
// C3h gives "3". EXEPACK and WWPACK must give no version.
TEST(Identify, OtherPackers) {
  ExpectCases({
      {.name = "EXEPACK 16-byte block", .bytes = ExepackProgram(false), .kind = Kind::kExepack},
      {.name = "EXEPACK 18-byte block", .bytes = ExepackProgram(true), .kind = Kind::kExepack},
      {.name = "DIET 1.00",
       .bytes = DietProgram(kDietEras[0]),
       .kind = Kind::kDiet,
       .version = "1.00"},
      {.name = "DIET 1.02b-1.20",
       .bytes = DietProgram(kDietEras[1]),
       .kind = Kind::kDiet,
       .version = "1.02b-1.20"},
      {.name = "DIET 1.44",
       .bytes = DietProgram(kDietEras[2]),
       .kind = Kind::kDiet,
       .version = "1.44"},
      {.name = "DIET 1.45f",
       .bytes = DietProgram(kDietEras[3]),
       .kind = Kind::kDiet,
       .version = "1.45f"},
      {.name = "TINYPROG 1990",
       .bytes = TinyprogProgram(0xC1),
       .kind = Kind::kTinyprog,
       .version = "1"},
      {.name = "TINYPROG 3.x",
       .bytes = TinyprogProgram(0xC3),
       .kind = Kind::kTinyprog,
       .version = "3"},
      {.name = "WWPACK", .bytes = WwpackProgram(), .kind = Kind::kWwpack},
  });
}

// The new executables must report no overlay although their files run on behind the size the stub
// declares. For plain programs the overlay is the file size less the declared size: 2000 - 600 =
// 1400. In the whole-page case the header has 200h instead of 0 in the last-page field; both mean
// a full page, so 1024 bytes stay declared.
TEST(Identify, NewExecutablesAndOtherFiles) {
  ExpectCases({
      {.name = "NE", .bytes = NewExeProgram(Kind::kNe), .kind = Kind::kNe},
      {.name = "PE", .bytes = NewExeProgram(Kind::kPe), .kind = Kind::kPe},
      {.name = "LE", .bytes = NewExeProgram(Kind::kLe), .kind = Kind::kLe},
      {.name = "LX", .bytes = NewExeProgram(Kind::kLx), .kind = Kind::kLx},
      {.name = "NE header beyond the first 512 bytes",
       .bytes = NewExeProgram(Kind::kNe, 0x4000),
       .kind = Kind::kNe},
      {.name = "plain", .bytes = MzProgram({}), .kind = Kind::kPlain},
      {.name = "ZM", .bytes = With(MzProgram({}), 0, "ZM"), .kind = Kind::kPlain},
      {.name = "plain with an overlay",
       .bytes = MzProgram({.declared = 600, .size = 2000}),
       .kind = Kind::kPlain,
       .overlay = 1400},
      {.name = "last page whole",
       .bytes = WithWord(MzProgram({.declared = 1024}), 2, 0x200),
       .kind = Kind::kPlain},
      {.name = "text", .bytes = Bytes{'t', 'e', 'x', 't'}, .kind = Kind::kNotMz},
      {.name = "empty", .bytes = {}, .kind = Kind::kNotMz},
      {.name = "one byte", .bytes = Bytes{'M'}, .kind = Kind::kNotMz},
      {.name = "MZ alone", .bytes = Bytes{'M', 'Z'}, .kind = Kind::kPlain},
  });
}

// The marks short of a layout, and what they tell of the version; marks that are almost right.
TEST(Identify, MarksAndTheirVersions) {
  const DietEra& era120 = kDietEras[1];
  Bytes diet_marks = DietProgram(era120);
  // Blanks the code sequence over its full length and leaves the marks, so the version has to come
  // from the marks alone. The next case built on this file also clears the checksum word, and the
  // data tag by itself must then not be enough.
  Put(diet_marks, era120.code_at, std::string(kDietCode.size(), '\0'));
  Bytes diet_code_moved = DietProgram(kDietEras[0]);
  PutWord(diet_code_moved, 0x14, 0);  // the 1.00 code sequence without 1.00's entry IP
  Bytes tinyprog_one_tag = TinyprogProgram(0xC3);
  // The version byte C3h stays valid, so the result hangs on the two letters at 28h, which must
  // match in capitals.
  Put(tinyprog_one_tag, 0x28, "tz"sv);
  ExpectCases({
      {.name = "DIET's checksum mark and data tag",
       .bytes = diet_marks,
       .kind = Kind::kDiet,
       .version = "1.02b-1.20"},
      {.name = "DIET's data tag without the checksum mark",
       .bytes = WithWord(diet_marks, 0x12, 0),
       .kind = Kind::kPlain},
      {.name = "DIET's tag alone", .bytes = With(MzProgram({}), 0x1C, "diet"), .kind = Kind::kDiet},
      {.name = "DIET 1.00's code without its entry",
       .bytes = diet_code_moved,
       .kind = Kind::kPlain},
      {.name = "TINYPROG without a major version",
       .bytes = TinyprogProgram(0xC0),
       .kind = Kind::kTinyprog},
      {.name = "TINYPROG's version byte without C0h",
       .bytes = TinyprogProgram(0xD3),
       .kind = Kind::kPlain},
      {.name = "TINYPROG without TZ at 28h", .bytes = tinyprog_one_tag, .kind = Kind::kPlain},
      {.name = "PKLITE's copyright alone",
       .bytes = PkliteProgram(0x010F, false),
       .kind = Kind::kPklite,
       .version = "1.15"},
      {.name = "PKLITE's entry without the copyright",
       .bytes = With(PkliteProgram(0x010F), 0x1E, "PKZIP "),
       .kind = Kind::kPlain},
      {.name = "WWPACK's tag cut to WW",
       .bytes = With(WwpackProgram(), 0x1E, "X"),
       .kind = Kind::kPlain},
  });
}

// A tag that another program wrote over LZEXE's: the layout still tells LZEXE, not the version.
// A tag without the layout, or another tag of the form "LZxx", is no LZEXE program.
TEST(Identify, AlteredLzexeTag) {
  // An intact LZEXE program whose tag the cases overwrite. They expect the kind with an empty
  // version, because the version is taken from the tag and the layout alone does not settle it.
  const Bytes own = OwnLzexe091(3000);
  Bytes broken_block = LzexeLayoutProgram("RJSX", false);
  // 32 bytes of header plus CS of 8 paragraphs put the data block at file offset 160. Spoiling its
  // stub_bytes field leaves the entry code as the remaining evidence of the layout.
  PutWord(broken_block, 32 + 8 * 16 + offsetof(LzexeDataBlock, stub_bytes), 0x0010);
  Bytes block_only = LzexeLayoutProgram("RJSX", false);
  // The reverse of broken_block: the data block stays whole and the first two bytes at the entry
  // point are overwritten. Either piece of evidence must be enough on its own.
  Put(block_only, 32 + 8 * 16 + kLzexeEntryIp091, "\x90\x90"sv);
  Bytes moved_cs = With(own, 0x1C, "RJSX");
  // Moves the entry segment up by one paragraph, so neither the data block nor the entry code is
  // found where CS points. Just the low byte of CS is read, which works while the program's CS is
  // below 100h.
  PutWord(moved_cs, 0x16, static_cast<uint16_t>(own[0x16] + 1));
  ExpectCases({
      {.name = "RJSX on the own compressor's layout",
       .bytes = With(own, 0x1C, "RJSX"),
       .kind = Kind::kLzexe},
      {.name = "RSFX", .bytes = With(own, 0x1C, "RSFX"), .kind = Kind::kLzexe},
      {.name = "zeros", .bytes = With(own, 0x1C, "\0\0\0\0"sv), .kind = Kind::kLzexe},
      {.name = "0.90 layout untagged",
       .bytes = With(OwnLzexe090(3000), 0x1C, "RJSX"),
       .kind = Kind::kLzexe},
      {.name = "entry code, data block wrong", .bytes = broken_block, .kind = Kind::kLzexe},
      {.name = "data block, entry code gone", .bytes = block_only, .kind = Kind::kLzexe},
      {.name = "CS moved off the data block", .bytes = moved_cs, .kind = Kind::kPlain},
      {.name = "a relocation in the header",
       .bytes = WithWord(With(own, 0x1C, "RJSX"), 6, 1),
       .kind = Kind::kPlain},
      {.name = "LZ91 on a plain program",
       .bytes = With(MzProgram({}), 0x1C, "LZ91"),
       .kind = Kind::kLzexe,
       .version = "0.91"},
      {.name = "LZ90 is no tag of LZEXE's",
       .bytes = With(MzProgram({}), 0x1C, "LZ90"),
       .kind = Kind::kPlain},
      {.name = "lz91 in small letters",
       .bytes = With(MzProgram({}), 0x1C, "lz91"),
       .kind = Kind::kPlain},
  });
}

// The layout a packer's loader needs beats a new-executable header, which beats a tag.
TEST(Identify, StrongerEvidenceWins) {
  // The tags written into this stub at 1Ch are at most four bytes long and end before 20h, so the
  // offset at 3Ch still leads to the NE header.
  Bytes ne_stub = NewExeProgram(Kind::kNe);
  Bytes pklite_and_ne = PkliteProgram(0x010F);
  // The six letters of PKLITE at 1Eh end at 23h and are kept. The rest of the text has to go
  // because it would run over the field at 3Ch, which is needed for the offset of the NE header.
  Put(pklite_and_ne, 0x24, std::string(0x40 - 0x24, '\0'));  // the copyright text cut short
  PutDword(pklite_and_ne, 0x3C, 0x80);
  Put(pklite_and_ne, 0x80, "NE"sv);
  Bytes pklite_tag_and_ne = pklite_and_ne;
  PutWord(pklite_tag_and_ne, 0x14, 0);  // not PKLITE's entry point
  PutWord(pklite_tag_and_ne, 0x16, 0);
  // The PE header stays valid, yet the code sequence at the 1.44 era's offset decides for DIET. As
  // the file then no longer counts as a new executable, the bytes behind the stub become an
  // overlay.
  Bytes diet_code_and_pe = NewExeProgram(Kind::kPe);
  Put(diet_code_and_pe, kDietEras[2].code_at, kDietCode);
  ExpectCases({
      {.name = "PKLITE's layout over NE",
       .bytes = pklite_and_ne,
       .kind = Kind::kPklite,
       .version = "1.15"},
      {.name = "NE over PKLITE's copyright alone", .bytes = pklite_tag_and_ne, .kind = Kind::kNe},
      {.name = "NE over LZEXE's tag", .bytes = With(ne_stub, 0x1C, "LZ91"), .kind = Kind::kNe},
      {.name = "NE over WWPACK's tag", .bytes = With(ne_stub, 0x1C, "WWP"), .kind = Kind::kNe},
      {.name = "NE over DIET's tag", .bytes = With(ne_stub, 0x1C, "diet"), .kind = Kind::kNe},
      {.name = "DIET's code over PE",
       .bytes = diet_code_and_pe,
       .kind = Kind::kDiet,
       .version = "1.44",
       .overlay = kBehindStub},
  });
}

TEST(Identify, OffsetsPastTheEnd) {
  // The header declares 10000 bytes and the file has 600: the kind must still be given, with the
  // truncated flag and no overlay.
  Bytes header_past_end = MzProgram({.declared = 10000, .size = 600});
  // The segment would start at 32 + 100h * 16 = 4128, far behind the 600 bytes of the file.
  // Identification must cope with finding nothing there and fall back on the tag, which still
  // gives the version.
  Bytes lzexe_segment_past_end =
      With(MzProgram({.declared = 600, .ip = 0x0E, .cs = 0x100}), 0x1C, "LZ91");
  Bytes header_size_0 = NewExeProgram(Kind::kPe);
  // With a header of 0 paragraphs the offset at 3Ch must not be followed, although a valid PE
  // header stands there.
  PutWord(header_size_0, 8, 0);
  Bytes relocations_over_3c = NewExeProgram(Kind::kNe);
  // Eight relocations of 4 bytes from 1Eh reach up to 3Eh and so cover the first half of the field
  // at 3Ch. Its value is then relocation data, not an offset.
  PutWord(relocations_over_3c, 6, 8);
  PutWord(relocations_over_3c, 0x18, 0x1E);
  Bytes lfanew_in_header = NewExeProgram(Kind::kNe);
  // 20h lies before the end of the field at 3Ch itself, so it cannot be the place of a new header,
  // even with the right signature written there.
  PutDword(lfanew_in_header, 0x3C, 0x20);
  Put(lfanew_in_header, 0x20, "NE"sv);
  // Cut twice: at 83h three bytes remain behind the 80h declared, too few for the four of the
  // signature, so they are an overlay. At 3Eh the offset field is halved and the file is shorter
  // than declared.
  const Bytes pe = NewExeProgram(Kind::kPe);
  ExpectCases({
      {.name = "header past the end",
       .bytes = header_past_end,
       .kind = Kind::kPlain,
       .flags = kFlagTruncated},
      {.name = "LZEXE's segment past the end",
       .bytes = lzexe_segment_past_end,
       .kind = Kind::kLzexe,
       .version = "0.91"},
      {.name = "new-executable offset beyond the file",
       .bytes = WithWord(NewExeProgram(Kind::kNe), 0x3C + 2, 0x0001),
       .kind = Kind::kPlain,
       .overlay = kBehindStub},
      {.name = "PE signature cut by the end",
       .bytes = Cut(pe, 0x80 + 3),
       .kind = Kind::kPlain,
       .overlay = 3},
      {.name = "file too short for the offset",
       .bytes = Cut(pe, 0x3E),
       .kind = Kind::kPlain,
       .flags = kFlagTruncated},
      {.name = "new-executable offset inside the header",
       .bytes = lfanew_in_header,
       .kind = Kind::kPlain,
       .overlay = kBehindStub},
      {.name = "relocation table over 3Ch",
       .bytes = relocations_over_3c,
       .kind = Kind::kPlain,
       .overlay = kBehindStub},
      {.name = "header size 0 and a PE offset",
       .bytes = header_size_0,
       .kind = Kind::kPlain,
       .overlay = kBehindStub},
  });
}

// The tag takes bytes 1Ch to 1Fh, so 32 bytes just hold it and 31 do not. A page count of 0 or a
// last page over 512 makes the declared size unusable: the cases expect neither an overlay nor the
// truncated flag, where 201h taken at its word would declare 1025 bytes for a file of 600.
TEST(Identify, SmallFilesAndSizes) {
  ExpectCases({
      {.name = "header size 0 and EXEPACK's entry",
       .bytes = WithWord(ExepackProgram(), 8, 0),
       .kind = Kind::kPlain},
      {.name = "32 bytes", .bytes = MzProgram({.declared = 32}), .kind = Kind::kPlain},
      {.name = "32 bytes with LZEXE's tag",
       .bytes = With(MzProgram({.declared = 32}), 0x1C, "LZ09"),
       .kind = Kind::kLzexe,
       .version = "0.90"},
      {.name = "31 bytes with LZEXE's tag cut",
       .bytes = Cut(With(MzProgram({.declared = 32}), 0x1C, "LZ09"), 31),
       .kind = Kind::kPlain,
       .flags = kFlagTruncated},
      {.name = "no pages",
       .bytes = WithWord(MzProgram({.declared = 600}), 4, 0),
       .kind = Kind::kPlain},
      {.name = "last page over 512",
       .bytes = WithWord(MzProgram({.declared = 600}), 2, 0x201),
       .kind = Kind::kPlain},
  });
}

}  // namespace
}  // namespace formats
