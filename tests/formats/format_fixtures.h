// SPDX-License-Identifier: MIT
// Programs of every kind that the identification tells apart, made from the format descriptions
// for the tests and the benchmark: an MZ header with the fields a format has, its marks and a
// plausible code sequence. LZEXE's programs come from the project's own compressor
// (tools/lzformat), EXEPACK's from tools/testdata's packer; no file made by another packer.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/diet.h"
#include "formats/file_bytes.h"
#include "formats/identity.h"

namespace formats::test {

using Bytes = std::vector<uint8_t>;

void Put(Bytes& file, size_t at, std::string_view bytes);
void PutWord(Bytes& file, size_t at, uint16_t value);
void PutDword(Bytes& file, size_t at, uint32_t value);

// The fields of an MZ program that the fixtures set; the header declares `declared` bytes (the
// file's size unless `size` says otherwise) and the entry code exits to DOS.
struct MzFields {
  uint32_t declared = 512;
  uint32_t size = 0;  // 0: as declared
  uint16_t header_paras = 2;
  uint16_t relocations = 0;
  uint16_t reloc_offset = 0x1C;
  uint16_t ip = 0;
  uint16_t cs = 0;
  uint16_t checksum = 0;
};
Bytes MzProgram(const MzFields& fields);

// PKLITE's header: the version word, the copyright text at 1Eh and, with `pklite_entry`, one
// relocation and the entry at FFF0h:0100h.
Bytes PkliteProgram(uint16_t version_word, bool pklite_entry = true);
// DIET's header for an era of versions: its marks and the code sequence at the era's offsets.
Bytes DietProgram(const DietEra& era);
// TINYPROG's header with the version byte.
Bytes TinyprogProgram(uint8_t version_byte);
// WWPACK's header.
Bytes WwpackProgram();
// A DOS stub pointing at a plausible new-executable header of the kind (kNe, kPe, kLe, kLx) at
// `header_at`.
Bytes NewExeProgram(Kind kind, uint32_t header_at = 0x80);
// LZEXE's layout as its own decompressor has it: the tag, the data block, and the entry code at
// the entry point or one byte behind it.
Bytes LzexeLayoutProgram(std::string_view tag, bool code_behind_entry);
// A program of about `image_bytes` bytes compressed by the project's compressor (0.91) or in
// the 0.90 layout, `overlay` bytes behind it.
Bytes OwnLzexe091(size_t image_bytes, size_t overlay = 0);
Bytes OwnLzexe090(size_t image_bytes);
// RELOCS.EXE as tools/testdata's EXEPACK packer leaves it (16- or 18-byte variables block).
Bytes ExepackProgram(bool long_block = false);

// One fixture of each kind the README's table lists, named for the file it is written to.
struct NamedFixture {
  std::string name;  // a file name ending in .EXE
  std::string what;  // what it is, for the table
  Bytes bytes;
};
std::vector<NamedFixture> KindFixtures();

// A whole file in memory, as identification reads it.
class MemoryBytes final : public FileBytes {
 public:
  explicit MemoryBytes(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint64_t size() const override { return bytes_.size(); }
  std::span<const uint8_t> Read(uint64_t at, size_t count) override;

 private:
  std::span<const uint8_t> bytes_;
};

}  // namespace formats::test
