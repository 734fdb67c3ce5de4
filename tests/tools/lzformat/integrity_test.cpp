// SPDX-License-Identifier: MIT
// UNLZEXE --test over sound and damaged compressed programs, and the names it prints.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <sstream>

#include "lz090_writer.h"
#include "synthetic_program.h"
#include "tests/support/scratch_dir.h"
#include "tools/lzformat/commands.h"
#include "tools/lzformat/lz_format.h"
#include "tools/lzformat/lzexe_file.h"

namespace lzformat {
namespace {

using Bytes = std::vector<uint8_t>;

// A compressed file's bit stream starts right behind the header, so this is also the file offset
// of the stream's first byte. The cut case below relies on it: 500 stream bytes kept behind a
// 32-byte header make the 532 bytes its message reports.
constexpr size_t kHeaderBytes = sizeof(tools::ExeHeader);

struct TestRun {
  ExitStatus status;
  std::string text;
};

// Runs the test mode over `names` inside `dir` without changing the working directory: each name
// is made a full path first. A name need not exist, which is how the missing-file case is set up.
TestRun TestFiles(const testsupport::ScratchDir& dir, const std::vector<std::string>& names) {
  std::vector<std::string> paths;
  for (const std::string& n : names) paths.push_back((dir.path() / n).string());
  std::ostringstream out;
  const ExitStatus status = RunUnlzexeTest(paths, out);
  std::string text = out.str();
  // Lines name the files as given; the tests compare them without the directory.
  const std::string prefix = dir.path().string() + "/";
  // The search starts over after each erase and ends because the text shrinks every time; the
  // prefix is never empty, as it ends in a slash.
  for (size_t at; (at = text.find(prefix)) != std::string::npos;) text.erase(at, prefix.size());
  return {status, text};
}

// The 40 trailing bytes make the packed file longer than its header declares, so the tests also
// cover overlay data that counts neither in the image size nor in the declared length.
ExeFile Program(size_t image, uint32_t seed) {
  ExeFile exe = test::SyntheticProgram(image, seed);
  exe.trailer = test::RandomBytes(40, seed);
  return exe;
}

// Copies the header out instead of casting the pointer, which would need alignment the byte buffer
// doesn't promise. The file must hold at least a whole header.
tools::ExeHeader HeaderOf(const Bytes& file) {
  tools::ExeHeader h;
  std::memcpy(&h, file.data(), sizeof h);
  return h;
}

// Takes the file by value, so one sound file can serve many cases and each differs from it by a
// single change. `change` is a plain function pointer: lambdas passed here can't capture.
Bytes WithHeader(Bytes file, void (*change)(tools::ExeHeader&)) {
  tools::ExeHeader h = HeaderOf(file);
  change(h);
  std::memcpy(file.data(), &h, sizeof h);
  return file;
}

// Offset of the decompressor segment (CS:0) in a compressed file.
size_t StubStart(const Bytes& file) {
  const tools::ExeHeader h = HeaderOf(file);
  // CS counts paragraphs from the start of the image, which itself begins after the header's
  // paragraphs, so the two are added before scaling to bytes.
  return (size_t{h.header_paras} + h.cs) * tools::kParagraph;
}

// Patches the data block at CS:0. The header stays untouched, so both StubStart calls give the
// same offset.
Bytes WithBlock(Bytes file, void (*change)(DataBlock&)) {
  DataBlock block;
  std::memcpy(&block, file.data() + StubStart(file), sizeof block);
  change(block);
  std::memcpy(file.data() + StubStart(file), &block, sizeof block);
  return file;
}

// Inverts the bits set in `bits`. Passing `a ^ b` turns a byte holding a into b, which is how one
// kind of mark becomes another. An offset past the end throws instead of writing outside the file.
Bytes Flipped(Bytes file, size_t at, uint8_t bits) {
  file.at(at) ^= bits;
  return file;
}

// Stores the low byte first: 7FFFh becomes FF 7F.
void PutWord(Bytes& file, size_t at, uint16_t w) {
  file.at(at) = static_cast<uint8_t>(w);
  file.at(at + 1) = static_cast<uint8_t>(w >> 8);
}

// A program of 3000 bytes with one relocation at image address 100h: its 0.91 table is the word
// gap 0, 0100h, then the end mark.
ExeFile OneRelocation() {
  ExeFile exe;
  exe.header.signature[0] = 'M';
  exe.header.signature[1] = 'Z';
  exe.header.sp = 0x100;
  exe.header.max_alloc = 0xFFFF;
  exe.image = test::RandomBytes(3000, 21);
  // Offset 0 in segment 10h, so 10h * 16 + 0 = 100h.
  exe.relocations = {{0x0000, 0x0010}};
  return exe;
}

// Whether `text` is `pattern`, where each '*' of the pattern stands for any run of characters.
bool Matches(std::string_view text, std::string_view pattern) {
  const size_t star = pattern.find('*');
  if (star == std::string_view::npos) return text == pattern;
  // A text shorter than the part before the star fails here, so `at` below never starts past the
  // end of the text.
  if (text.substr(0, star) != pattern.substr(0, star)) return false;
  const std::string_view rest = pattern.substr(star + 1);
  // The bound is inclusive so that a star can also match nothing or the whole rest: "ab" against
  // "a*" fails at 1, where "b" is left, and succeeds at 2, where nothing is.
  for (size_t at = star; at <= text.size(); ++at) {
    if (Matches(text.substr(at), rest)) return true;
  }
  return false;
}

TEST(UnlzexeTestModeTest, SoundFilesOfBothVersions) {
  const ExeFile exe = Program(40000, 5);
  testsupport::ScratchDir dir;
  dir.WriteBytes("NEW.EXE", CompressExe(exe).file);
  dir.WriteBytes("old.exe", test::WriteLz090(exe));
  const TestRun run = TestFiles(dir, {"NEW.EXE", "old.exe"});
  EXPECT_EQ(run.status, ExitStatus::kDone);
  EXPECT_EQ(run.text,
            "NEW.EXE: ok, LZEXE 0.91, image 40000 bytes\n"
            "old.exe: ok, LZEXE 0.90, image 40000 bytes\n");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"NEW.EXE", "old.exe"}));
}

TEST(UnlzexeTestModeTest, DamagedFilesAreNamedWithTheReason) {
  const ExeFile exe = Program(30000, 6);
  const CompressedProgram packed = CompressExe(exe);
  const Bytes& good = packed.file;
  const Bytes old = test::WriteLz090(exe);
  const Bytes one_reloc = CompressExe(OneRelocation()).file;
  const size_t stream = kHeaderBytes;
  // XORed below, this byte no longer ends the stream, so the decoder reads on until its data runs
  // out.
  const size_t end_count = stream + packed.stream_bytes - 1;  // the count byte of the end mark
  Bytes reloc_far = one_reloc;
  // The + 1 skips the zero byte that announces a word gap. As the first gap, F000h is the image
  // address itself: 61440, far beyond the 3000 bytes.
  PutWord(reloc_far, StubStart(one_reloc) + kRelocTable091 + 1, 0xF000);
  Bytes count_too_large = old;
  // The 0.90 table is given a count of 32767 entries, more than the file has bytes for.
  PutWord(count_too_large, StubStart(old) + kRelocTable090, 0x7FFF);
  Bytes cut = good;
  cut.resize(stream + 500);
  struct Case {
    const char* name;
    Bytes file;
    std::string reason;  // what follows "NAME: "; a trailing '*' matches any rest of the line
  };
  // Apart from the plain program, each file is a sound one with one thing changed, so the expected
  // reason points at a single check.
  const std::vector<Case> cases = {
      {.name = "plain program", .file = WriteExe(exe), .reason = "not LZEXE file"},
      {.name = "cut inside the stream",
       .file = cut,
       .reason = "damaged data: file has 532 bytes, its header gives " +
                 std::to_string(good.size() - exe.trailer.size())},
      {.name = "first flag bits flipped",
       .file = Flipped(good, stream, 0x03),
       .reason = "damaged data: bit stream refers * bytes back at 0"},
      {.name = "end mark turned into a segment mark",
       .file = Flipped(good, end_count, kCountEnd ^ kCountSegment),
       .reason = "damaged data: bit stream runs past its data (*)"},
      {.name = "end mark turned into a match",
       .file = Flipped(good, end_count, 0x40),
       .reason = "damaged data: bit stream runs past its data (*)"},
      {.name = "0.90 relocation count too large",
       .file = count_too_large,
       .reason = "damaged data: relocation table runs past the end of the file"},
      {.name = "0.91 relocation beyond the image",
       .file = reloc_far,
       .reason =
           "damaged data: relocation at image address 61440 lies outside the image of 3000 bytes"},
      {.name = "header counts relocations",
       .file = WithHeader(good, [](tools::ExeHeader& h) { h.relocations = 3; }),
       .reason = "damaged data: header counts 3 relocations, a compressed program keeps them in "
                 "its table"},
      {.name = "header IP off the decompressor's entry",
       .file = WithHeader(good, [](tools::ExeHeader& h) { h.ip = 0; }),
       .reason = "damaged data: header IP 0000h is not the decompressor's entry 000Eh"},
      {.name = "minalloc too small for the decompressor",
       .file = WithHeader(good, [](tools::ExeHeader& h) { h.min_alloc = 1; }),
       .reason = "damaged data: minalloc 0001h is below the decompressor's *"},
      {.name = "maxalloc below minalloc",
       .file = WithHeader(
           good, [](tools::ExeHeader& h) { h.max_alloc = static_cast<uint16_t>(h.min_alloc - 1); }),
       .reason = "damaged data: maxalloc *h is below minalloc *"},
      {.name = "data block's compressed size",
       .file = WithBlock(good, [](DataBlock& b) { ++b.packed_paras; }),
       .reason = "damaged data: header CS * disagrees with the compressed size of *"},
      {.name = "data block's decompressor length",
       .file = WithBlock(good, [](DataBlock& b) { b.stub_bytes -= 2; }),
       .reason = "damaged data: decompressor of * bytes ends at *, the header gives *"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::ScratchDir dir;
    dir.WriteBytes("IN.EXE", c.file);
    const TestRun run = TestFiles(dir, {"IN.EXE"});
    // Test mode reports damage as kNothingDone; kFailed is kept for files it can't read.
    EXPECT_EQ(run.status, ExitStatus::kNothingDone) << run.text;
    const std::string expected = "IN.EXE: " + c.reason;
    // Stops the test here, since back() on an empty string is undefined.
    ASSERT_FALSE(run.text.empty());
    EXPECT_EQ(run.text.back(), '\n');
    EXPECT_EQ(run.text.find('\n'), run.text.size() - 1) << run.text;  // one line
    const std::string line = run.text.substr(0, run.text.size() - 1);
    EXPECT_TRUE(Matches(line, expected)) << "line: " << line << "\nwanted: " << expected;
    // Checked separately because a '*' in the reason could swallow such a text.
    EXPECT_EQ(line.find(": ok"), std::string::npos) << line;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"IN.EXE"});
  }
}

TEST(UnlzexeTestModeTest, UnreadableFileGivesTwoAndTheOthersAreStillChecked) {
  testsupport::ScratchDir dir;
  const ExeFile exe = Program(5000, 7);
  dir.WriteBytes("GOOD.EXE", CompressExe(exe).file);
  dir.WriteBytes("PLAIN.EXE", WriteExe(exe));
  // A directory exists but is no regular file, so it must give another reason than the missing
  // name.
  std::filesystem::create_directory(dir.path() / "DIR.EXE");
  // The missing file stands second, so the lines after it prove that the run goes on.
  const TestRun run = TestFiles(dir, {"GOOD.EXE", "MISSING.EXE", "PLAIN.EXE", "DIR.EXE"});
  EXPECT_EQ(run.status, ExitStatus::kFailed);
  EXPECT_EQ(run.text,
            "GOOD.EXE: ok, LZEXE 0.91, image 5000 bytes\n"
            "MISSING.EXE: cannot read: No such file or directory\n"
            "PLAIN.EXE: not LZEXE file\n"
            "DIR.EXE: cannot read: not a regular file\n");
  // A damaged file alone is 1, and a sound one alone 0: the worst outcome decides.
  EXPECT_EQ(TestFiles(dir, {"PLAIN.EXE", "GOOD.EXE"}).status, ExitStatus::kNothingDone);
  EXPECT_EQ(TestFiles(dir, {"GOOD.EXE"}).status, ExitStatus::kDone);
}

}  // namespace
}  // namespace lzformat
