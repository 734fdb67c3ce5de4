// SPDX-License-Identifier: MIT
#include "tests/formats/format_fixtures.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "formats/lzexe.h"
#include "formats/mz_header.h"
#include "formats/new_executable.h"
#include "formats/pklite.h"
#include "tests/tools/lzformat/lz090_writer.h"
#include "tests/tools/lzformat/synthetic_program.h"
#include "tools/lzformat/lzexe_file.h"

namespace formats::test {

namespace {

using namespace std::string_view_literals;

// mov ax,4C00h; int 21h: the end of a program that does nothing.
constexpr std::string_view kExitCode = "\xB8\x00\x4C\xCD\x21"sv;
constexpr uint32_t kSyntheticSeed = 21;

uint16_t Paragraphs(uint32_t bytes) {
  // Rounds up, so a partly used paragraph counts in full: 33 bytes take 3 paragraphs.
  return static_cast<uint16_t>((bytes + kParagraph - 1) / kParagraph);
}

Bytes ReadTestProgram(const std::string& name) {
  std::ifstream in(std::string(TESTDATA_DIR) + "/" + name, std::ios::binary);
  // Without this a missing file would become an empty fixture and fail later in a less obvious
  // way.
  if (!in) throw std::runtime_error("no test program " + name);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The header of a new executable of the kind at `at`, with the fields `file -b` reads too.
void PutNewHeader(Bytes& file, Kind kind, uint32_t at) {
  // The offsets count from `at`. The plain indexing for NE is not checked against the file's end
  // as Put is, so the caller must provide room; NewExeProgram leaves 100h bytes from `at`, more
  // than the highest offset here needs.
  switch (kind) {
    case Kind::kNe:
      Put(file, at, "NE\x05\x0A"sv);     // signature, linker version 5.10
      file[at + 0x36] = 0x02;            // target: Windows
      PutWord(file, at + 0x3E, 0x030A);  // expected Windows version 3.10
      break;
    case Kind::kPe:
      // The sv suffix takes the length from the literal, so the two zero bytes belong to the
      // signature; a view made from a plain C string would stop before them.
      Put(file, at, "PE\0\0"sv);
      PutWord(file, at + 0x04, 0x014C);  // machine: Intel 386
      PutWord(file, at + 0x14, 0x00E0);  // size of the optional header
      PutWord(file, at + 0x16, 0x010F);  // characteristics: executable, 32-bit
      PutWord(file, at + 0x18, 0x010B);  // optional header: PE32
      PutWord(file, at + 0x5C, 0x0002);  // subsystem: Windows GUI
      break;
    case Kind::kLe:
    case Kind::kLx:
      Put(file, at, kind == Kind::kLe ? "LE"sv : "LX"sv);             // byte and word order 0
      PutWord(file, at + 0x08, 0x0002);                               // CPU: 80386
      PutWord(file, at + 0x0A, kind == Kind::kLe ? 0x0004 : 0x0001);  // Windows 386, OS/2
      break;
    default:
      throw std::logic_error("not a new executable");
  }
}

}  // namespace

void Put(Bytes& file, size_t at, std::string_view bytes) {
  // Put overwrites and never enlarges the file, so a fixture must be created at its full size
  // first.
  if (at + bytes.size() > file.size()) throw std::logic_error("fixture bytes past its end");
  std::memcpy(file.data() + at, bytes.data(), bytes.size());
}

void PutWord(Bytes& file, size_t at, uint16_t value) {
  const char bytes[] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
  Put(file, at, std::string_view(bytes, sizeof bytes));
}

void PutDword(Bytes& file, size_t at, uint32_t value) {
  // The low word comes first, so 12345678h is stored as 78 56 34 12.
  PutWord(file, at, static_cast<uint16_t>(value & 0xFFFF));
  PutWord(file, at + 2, static_cast<uint16_t>(value >> 16));
}

Bytes MzProgram(const MzFields& fields) {
  // A size of 0 means exactly as long as declared. A larger size leaves bytes behind the image, a
  // smaller one makes a file that ends too early.
  Bytes file(fields.size != 0 ? fields.size : fields.declared, 0);
  MzHeader h{};
  h.signature[0] = 'M';
  h.signature[1] = 'Z';
  // 700 declared bytes give 2 pages with 188 bytes in the last; 1024 give 2 pages and 0, which
  // stands for a full last page.
  h.last_page_bytes = static_cast<uint16_t>(fields.declared % kPageSize);
  h.pages = static_cast<uint16_t>((fields.declared + kPageSize - 1) / kPageSize);
  h.relocations = fields.relocations;
  h.header_paras = fields.header_paras;
  h.max_alloc = 0xFFFF;
  h.sp = 0x0100;
  h.checksum = fields.checksum;
  h.ip = fields.ip;
  h.cs = fields.cs;
  h.reloc_offset = fields.reloc_offset;
  // The copy is limited so that a fixture may be shorter than the header and simply cut it off.
  std::memcpy(file.data(), &h, std::min(file.size(), sizeof h));
  const uint64_t entry = uint64_t{EntrySegmentStart(h)} + h.ip;
  // The exit code is written only where it fits in the file and does not overwrite header fields,
  // so an unusual cs:ip yields a fixture without code and no exception.
  if (entry >= sizeof h && entry + kExitCode.size() <= file.size()) {
    Put(file, static_cast<size_t>(entry), kExitCode);
  }
  return file;
}

Bytes PkliteProgram(uint16_t version_word, bool pklite_entry) {
  constexpr std::string_view kCopyright = "PKLITE Copr. 1990-92 PKWARE Inc. All Rights Reserved";
  constexpr uint16_t kRelocationsAt = 0x52;  // behind the copyright text
  Bytes file = MzProgram({.declared = 1024,
                          .header_paras = 6,
                          .relocations = pklite_entry ? kPkliteMaxRelocations : uint16_t{0},
                          .reloc_offset = kRelocationsAt,
                          .ip = pklite_entry ? kPkliteEntryIp : uint16_t{0},
                          .cs = pklite_entry ? kPkliteEntryCs : uint16_t{0}});
  // The high byte holds the major version in its low four bits and the low byte the minor one:
  // 010Fh is 1.15. In 1201h, which is 2.01, the extra 1000h marks extra compression.
  PutWord(file, kPackerFieldsAt, version_word);
  Put(file, kPackerFieldsAt + 2, kCopyright);
  // Segment FFF0h counts as -10h paragraphs, so -100h + 100h = 0. With either entry the program
  // therefore starts at file offset 96, right behind the six header paragraphs.
  Put(file, 6 * kParagraph, kExitCode);  // FFF0h:0100h is the image start
  return file;
}

Bytes DietProgram(const DietEra& era) {
  // The first era differs in its entry offset and in having no checksum mark. The packer tag is
  // separate from that and belongs to two versions only.
  const bool first_era = era.version == kDietEras[0].version;
  const bool tagged = era.version == "1.44" || era.version == "1.45f";
  Bytes file = MzProgram({.declared = 1024,
                          .ip = first_era ? kDietEntryIp100 : uint16_t{0},
                          .checksum = first_era ? uint16_t{0} : kDietChecksumMark});
  if (tagged) Put(file, kPackerFieldsAt, kDietTag);
  // Put comes after MzProgram, so where the two overlap this code replaces the exit code.
  Put(file, era.code_at, kDietCode);
  // Offset 0 can stand for no data tag because the file's signature is there.
  if (era.data_tag_at != 0) {
    // "dlz", flags and compressed size, CRC, original size.
    Put(file, era.data_tag_at, "dlz\x00\x40\x03\x12\x34\x00\x00\x08"sv);
  }
  return file;
}

Bytes TinyprogProgram(uint8_t version_byte) {
  Bytes file = MzProgram({.declared = 1024, .header_paras = 3});
  Put(file, kPackerFieldsAt, "tz"sv);
  file[kPackerFieldsAt + 2] = version_byte;
  // Offset 28h still lies within the 48-byte header, while the message at 100h is part of the
  // image.
  Put(file, 0x28, "TZ"sv);
  Put(file, 0x100, "TINYPROG says, \"Bad program file!\""sv);
  return file;
}

Bytes WwpackProgram() {
  Bytes file = MzProgram({.declared = 1024});
  // Only this tag sets the file apart from a plain program; it holds no packed data.
  Put(file, kPackerFieldsAt, "WWP "sv);
  return file;
}

Bytes NewExeProgram(Kind kind, uint32_t header_at) {
  // The code is 14 bytes long, so the text behind it starts at 0Eh in the image, the value loaded
  // into dx. Code and text take 52 of the 64 bytes between the header and 80h.
  constexpr uint32_t kStubBytes = 0x80;
  // push cs; pop ds; mov dx,000Eh; mov ah,9; int 21h; mov ax,4C01h; int 21h; then the text.
  constexpr std::string_view kStubCode =
      "\x0E\x1F\xBA\x0E\x00\xB4\x09\xCD\x21\xB8\x01\x4C\xCD\x21"
      "This program needs Windows or OS/2.\r\n$"sv;
  // Only the stub is declared, so the new header lies behind the DOS image: at 80h it makes a
  // 384-byte file. A relocation table offset of 40h or more is the customary sign of a new
  // executable.
  Bytes file = MzProgram({.declared = kStubBytes,
                          .size = std::max(header_at + 0x100, kStubBytes),
                          .header_paras = 4,
                          .reloc_offset = 0x40});
  Put(file, 0x40, kStubCode);
  PutDword(file, offsetof(NewExeStub, new_header), header_at);
  if (header_at + 0x100 <= file.size()) PutNewHeader(file, kind, header_at);
  return file;
}

Bytes LzexeLayoutProgram(std::string_view tag, bool code_behind_entry) {
  constexpr uint16_t kPackedParas = 8;
  constexpr uint16_t kGapParas = 2;
  constexpr uint16_t kStubBytes = kLzexeRelocTable091 + 4;
  // The decompressor's segment follows the packed paragraphs. The same count goes into cs, so the
  // entry point and this offset must change together. The packed bytes themselves stay zero: this
  // fixture has the layout but no data to unpack.
  constexpr uint32_t kSegmentAt = sizeof(MzHeader) + kPackedParas * kParagraph;
  Bytes file =
      MzProgram({.declared = kSegmentAt + kStubBytes, .ip = kLzexeEntryIp091, .cs = kPackedParas});
  Put(file, kPackerFieldsAt, tag);
  LzexeDataBlock block{};
  block.sp = 0x0100;
  block.ss = 0x0020;
  block.packed_paras = kPackedParas;
  block.gap_paras = kGapParas;
  block.stub_bytes = kStubBytes;
  // The data block opens the segment at cs:0 and the entry code follows it at kLzexeEntryIp091.
  std::memcpy(file.data() + kSegmentAt, &block, sizeof block);
  const size_t code_at = kSegmentAt + kLzexeEntryIp091;
  // The entry address stays the same and the known code begins one byte later, so a check for it
  // exactly at the entry misses it.
  if (code_behind_entry) file[code_at] = 0x90;  // nop
  Put(file, code_at + (code_behind_entry ? 1 : 0), kLzexeEntryCode);
  // 0Eh is the header's stack segment, which MzFields cannot set. It puts the stack behind the
  // packed data, the gap and the stub, with the stub rounded up to whole paragraphs.
  PutWord(file, 0x0E, static_cast<uint16_t>(kPackedParas + kGapParas + Paragraphs(kStubBytes)));
  return file;
}

Bytes OwnLzexe091(size_t image_bytes, size_t overlay) {
  lzformat::ExeFile exe = lzformat::test::SyntheticProgram(image_bytes, kSyntheticSeed);
  // The overlay is attached to the program before compression, not to the finished file; 0 adds
  // none.
  exe.trailer.assign(overlay, 0xA5);
  return lzformat::CompressExe(exe).file;
}

Bytes OwnLzexe090(size_t image_bytes) {
  return lzformat::test::WriteLz090(lzformat::test::SyntheticProgram(image_bytes, kSyntheticSeed));
}

Bytes ExepackProgram(bool long_block) {
  return ReadTestProgram(long_block ? "packed18/RELOCS.EXE" : "packed16/RELOCS.EXE");
}

std::vector<NamedFixture> KindFixtures() {
  Bytes altered = OwnLzexe091(2000);
  // Everything but the tag remains a genuine LZEXE file, so it can be recognised only by something
  // other than the tag.
  Put(altered, kPackerFieldsAt, "RJSX"sv);
  Bytes zm = MzProgram({});
  Put(zm, 0, "ZM"sv);
  // 512 of the 1536 bytes are declared, which leaves 1024 behind the image.
  Bytes overlay = MzProgram({.declared = 512, .size = 1536});
  const std::string_view text = "not a program, but named like one\n";
  // The DIET entries pick their era by position, so a change in the order of kDietEras would make
  // these names and descriptions wrong.
  return {
      {"LZ091.EXE", "LZEXE 0.91, by the project's compressor", OwnLzexe091(2000)},
      {"LZ090.EXE", "LZEXE 0.90 layout", OwnLzexe090(2000)},
      {"LZ091E.EXE", "LZEXE 0.91e: the entry code one byte on", LzexeLayoutProgram("LZ91", true)},
      {"RJSX.EXE", "LZEXE with the tag altered to RJSX", altered},
      {"PKLITE.EXE", "PKLITE 1.15", PkliteProgram(0x010F)},
      {"PKLITEX.EXE", "PKLITE 2.01, extra compression", PkliteProgram(0x1201)},
      {"EXEPACK.EXE", "EXEPACK, by tools/testdata's packer", ExepackProgram()},
      {"DIET.EXE", "DIET 1.45f", DietProgram(kDietEras[3])},
      {"DIET100.EXE", "DIET 1.00", DietProgram(kDietEras[0])},
      {"TINYPROG.EXE", "TINYPROG 3.x", TinyprogProgram(0xC3)},
      {"WWPACK.EXE", "WWPACK", WwpackProgram()},
      {"NE.EXE", "16-bit Windows", NewExeProgram(Kind::kNe)},
      {"PE.EXE", "32-bit Windows", NewExeProgram(Kind::kPe)},
      {"LE.EXE", "Windows 386 driver", NewExeProgram(Kind::kLe)},
      {"LX.EXE", "32-bit OS/2", NewExeProgram(Kind::kLx)},
      {"PLAIN.EXE", "DOS program", MzProgram({})},
      {"ZM.EXE", "DOS program, \"ZM\"", zm},
      {"OVERLAY.EXE", "DOS program, 1 KiB behind its image", overlay},
      {"TEXT.EXE", "text", Bytes(text.begin(), text.end())},
  };
}

std::span<const uint8_t> MemoryBytes::Read(uint64_t at, size_t count) {
  // This comes before the subtraction below, which would wrap around for a position past the end.
  if (at >= bytes_.size()) return {};
  // The result refers to the same memory and copies nothing. A request that runs over the end is
  // shortened: 20 bytes at 90 of a 100-byte file give 10, so callers must look at the size they
  // get.
  return bytes_.subspan(static_cast<size_t>(at),
                        static_cast<size_t>(std::min<uint64_t>(count, bytes_.size() - at)));
}

}  // namespace formats::test
