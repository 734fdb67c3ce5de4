// SPDX-License-Identifier: MIT
// LZEXE proves what it wrote: a compressed file that does not decode to the original never
// replaces it.
#include "tools/lzformat/verify.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "screen_rows.h"
#include "synthetic_program.h"
#include "tests/support/scratch_dir.h"
#include "tools/lzformat/commands.h"
#include "tools/lzformat/lz_format.h"
#include "tools/lzformat/lzexe_file.h"

namespace lzformat {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kHeaderBytes = sizeof(tools::ExeHeader);
constexpr size_t kTrailerBytes = 300;

// The seeds are fixed, so every call gives the same program and only the length of the data behind
// the image varies. The first test relies on this when it measures the stream once for all cases.
Bytes ProgramFile(size_t trailer) {
  ExeFile exe = test::SyntheticProgram(30000, 31);
  exe.trailer = test::RandomBytes(trailer, 32);
  return WriteExe(exe);
}

// The start of the decompressor's code segment as a file offset: header size plus CS, both counted
// in paragraphs. The file must hold at least a whole header, since the copy does not check.
size_t StubStart(const Bytes& file) {
  tools::ExeHeader h;
  std::memcpy(&h, file.data(), sizeof h);
  return (size_t{h.header_paras} + h.cs) * tools::kParagraph;
}

// Adds to a little-endian word with carry, wrapping at 65536: the bytes FF 00 plus 2 become 01 01.
// The at() calls throw when the word lies outside the file, so the plain indexing below stays in
// range.
void AddToWord(Bytes& file, size_t at, uint16_t n) {
  const uint16_t w = static_cast<uint16_t>(file.at(at) | file.at(at + 1) << 8);
  const uint16_t sum = static_cast<uint16_t>(w + n);
  file[at] = static_cast<uint8_t>(sum);
  file[at + 1] = static_cast<uint8_t>(sum >> 8);
}

// Each case damages the compressed bytes through the function given to RunLzexe, then expects the
// message for exactly that kind of difference and an untouched original.
TEST(LzexeProofTest, RefusesToReplaceWhenTheWrittenFileDecodesToSomethingElse) {
  // Measured without a trailer; only the first case uses it, and that case has none.
  const size_t stream_bytes = CompressExe(ParseExe(ProgramFile(0))).stream_bytes;
  struct Case {
    const char* name;
    size_t trailer;  // bytes behind the image; the overlay question is answered "N"
    void (*alter)(Bytes& file, size_t stream_bytes);
    const char* row;
  };
  // The first change hits the fourth byte from the end of the stream and must still decode, to a
  // different image. The flag bits and the missing byte make the file undecodable instead. The
  // others each alter one value outside the stream, so each reaches its own message.
  const std::vector<Case> cases = {
      {.name = "a literal of the stream",
       .trailer = 0,
       .alter = [](Bytes& f, size_t s) { f.at(kHeaderBytes + s - 4) ^= 0x10; },
       .row = "Erreur : vérification échouée (image), fichier inchangé."},
      {.name = "the stream's first flag bits",
       .trailer = 0,
       .alter = [](Bytes& f, size_t) { f.at(kHeaderBytes) ^= 0x03; },
       .row = "Erreur : vérification échouée (fichier écrit illisible), fichier inchangé."},
      {.name = "the last byte cut off",
       .trailer = 0,
       .alter = [](Bytes& f, size_t) { f.pop_back(); },
       .row = "Erreur : vérification échouée (fichier écrit illisible), fichier inchangé."},
      {.name = "a relocation moved by one byte",
       .trailer = 0,
       .alter = [](Bytes& f, size_t) { f.at(StubStart(f) + kRelocTable091) += 1; },
       .row = "Erreur : vérification échouée (relocations), fichier inchangé."},
      {.name = "the original IP",
       .trailer = 0,
       .alter = [](Bytes& f, size_t) { AddToWord(f, StubStart(f) + offsetof(DataBlock, ip), 2); },
       .row = "Erreur : vérification échouée (point d'entrée), fichier inchangé."},
      {.name = "the original SS",
       .trailer = 0,
       .alter = [](Bytes& f, size_t) { AddToWord(f, StubStart(f) + offsetof(DataBlock, ss), 1); },
       .row = "Erreur : vérification échouée (pile), fichier inchangé."},
      {.name = "minalloc",
       .trailer = 0,
       .alter = [](Bytes& f, size_t) { AddToWord(f, offsetof(tools::ExeHeader, min_alloc), 1); },
       .row = "Erreur : vérification échouée (mémoire demandée), fichier inchangé."},
      {.name = "the data kept behind the image",
       .trailer = kTrailerBytes,
       .alter = [](Bytes& f, size_t) { f.back() ^= 0xFF; },
       .row = "Erreur : vérification échouée (données après l'image), fichier inchangé."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::ScratchDir dir;
    const Bytes original = ProgramFile(c.trailer);
    dir.WriteBytes("prog.exe", original);
    std::istringstream answers("N\n");
    std::ostringstream out;
    // The lambda limits the change of directory to the RunLzexe call; the checks after it use
    // paths from dir.
    const ExitStatus status = [&] {
      const testsupport::InDirectory here(dir.path());
      return RunLzexe("PROG", answers, true, out,
                      [&](Bytes& file) { c.alter(file, stream_bytes); });
    }();
    EXPECT_EQ(status, ExitStatus::kFailed) << out.str();
    const std::vector<std::string> rows = test::Rows(out.str());
    EXPECT_EQ(rows.back(), c.row) << out.str();
    // The success message must not appear in any row, not just be absent from the last one.
    for (const std::string& row : rows) {
      EXPECT_EQ(row.find("Fichier compacté"), std::string::npos) << row;
    }
    EXPECT_EQ(dir.ReadBytes("prog.exe"), original);
    // No temporary or half-written file may remain beside the original.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"prog.exe"});
  }
}

// Calls the proof directly, without the command around it. A missing file is reported as a value,
// kUnreadable.
TEST(LzexeProofTest, SoundFileIsProvenAndAMissingOneIsNot) {
  const ExeFile exe = ParseExe(ProgramFile(kTrailerBytes));
  testsupport::ScratchDir dir;
  dir.WriteBytes("packed.exe", CompressExe(exe).file);
  EXPECT_EQ(ProveCompressed(exe, dir.path() / "packed.exe"), Difference::kNone);
  EXPECT_EQ(ProveCompressed(exe, dir.path() / "none.exe"), Difference::kUnreadable);
  ExeFile other = exe;
  // Now the packed file has data behind its image that the expected program lacks, so the trailer
  // is the only difference.
  other.trailer.clear();
  EXPECT_EQ(ProveCompressed(other, dir.path() / "packed.exe"), Difference::kTrailer);
}

// The compressed header cannot carry a maxalloc this close to FFFFh with the decompressor's
// room added; it stores FFFFh, which decodes as FFFFh. Both ask for more memory than a PC has,
// so the program runs as before and is compressed; a maxalloc further from FFFFh comes back
// exactly.
TEST(LzexeProofTest, MaxallocNearAllMemoryIsCompressedAndComesBackAsAllMemory) {
  // One value on each side of the rule: FFF0 comes back as FFFF, 8000 as itself.
  for (const uint16_t max_alloc : {uint16_t{0xFFF0}, uint16_t{0x8000}}) {
    SCOPED_TRACE(max_alloc);
    ExeFile exe = test::SyntheticProgram(30000, 33);
    exe.header.max_alloc = max_alloc;
    testsupport::ScratchDir dir;
    dir.WriteBytes("PROG.EXE", WriteExe(exe));
    // No answers are needed, as the synthetic program has no data behind its image.
    std::istringstream answers;
    std::ostringstream out;
    const ExitStatus status = [&] {
      const testsupport::InDirectory here(dir.path());
      return RunLzexe("PROG", answers, true, out);
    }();
    EXPECT_EQ(status, ExitStatus::kDone) << out.str();
    // The command has replaced PROG.EXE under its own name, so this reads the compressed file.
    const UnpackedProgram back = DecompressExe(dir.ReadBytes("PROG.EXE"));
    EXPECT_EQ(back.exe.header.max_alloc, max_alloc == 0xFFF0 ? 0xFFFF : max_alloc);
    EXPECT_EQ(back.exe.image, exe.image);
  }
}

}  // namespace
}  // namespace lzformat
