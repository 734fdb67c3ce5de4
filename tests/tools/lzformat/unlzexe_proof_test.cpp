// SPDX-License-Identifier: MIT
// UNLZEXE proves before it writes: damaged variants of one compressed program (cut short, a byte
// of the stream, of the relocation table or of the header and data block flipped), each either
// refused with status 2 and the empty target left as it was, or written whole: what it wrote is
// what the program decodes to, and the checks of --test find nothing wrong with the source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "lz090_writer.h"
#include "screen_rows.h"
#include "synthetic_program.h"
#include "tests/support/scratch_dir.h"
#include "tools/lzformat/commands.h"
#include "tools/lzformat/integrity.h"
#include "tools/lzformat/lz_format.h"
#include "tools/lzformat/lzexe_file.h"

namespace lzformat {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kHeaderBytes = sizeof(tools::ExeHeader);

struct Variant {
  std::string name;
  Bytes file;
};

size_t StubStart(const Bytes& file) {
  tools::ExeHeader h;
  std::memcpy(&h, file.data(), sizeof h);
  return (size_t{h.header_paras} + h.cs) * tools::kParagraph;
}

void AddFlips(std::vector<Variant>& variants, const Bytes& file, const std::string& part,
              size_t from, size_t to, size_t step) {
  for (size_t at = from; at < to && at < file.size(); at += step) {
    for (const int bits : {0x01, 0x10, 0x80, 0xFF}) {
      Bytes flipped = file;
      flipped[at] ^= static_cast<uint8_t>(bits);
      variants.push_back({part + " byte " + std::to_string(at) + " ^ " + std::to_string(bits),
                          std::move(flipped)});
    }
  }
}

// The damaged variants of `file`, compressed in the given version's layout.
std::vector<Variant> Damaged(const Bytes& file, LzVersion version) {
  std::vector<Variant> variants;
  for (size_t size = 0; size < file.size(); size += file.size() / 40 + 1) {
    variants.push_back(
        {"cut to " + std::to_string(size), Bytes(file.begin(), file.begin() + size)});
  }
  for (const size_t short_by : {1, 2, 3, 4, 5, 8}) {
    variants.push_back({"cut by " + std::to_string(short_by),
                        Bytes(file.begin(), file.end() - static_cast<ptrdiff_t>(short_by))});
  }
  const size_t stub = StubStart(file);
  const size_t table = stub + (version == LzVersion::k090 ? kRelocTable090 : kRelocTable091);
  AddFlips(variants, file, "header", 0, kHeaderBytes, 1);
  AddFlips(variants, file, "stream", kHeaderBytes, stub, 211);
  AddFlips(variants, file, "stream end", stub - 16, stub, 1);
  AddFlips(variants, file, "data block", stub, stub + sizeof(DataBlock), 1);
  AddFlips(variants, file, "relocation table", table, file.size(), 5);
  return variants;
}

struct Outcome {
  size_t written = 0;
  size_t refused = 0;
  // The faults of the variants that decode, which UNLZEXE wrote before it proved its source.
  std::vector<std::string> decodable_but_refused;
};

// Runs UNLZEXE on `v` with an empty target and checks the outcome.
void Check(const testsupport::ScratchDir& dir, const Variant& v, Outcome& outcome) {
  SCOPED_TRACE(v.name);
  dir.WriteBytes("IN.EXE", v.file);
  dir.WriteBytes("OUT.EXE", {});
  std::ostringstream out;
  ExitStatus status;
  {
    const testsupport::InDirectory here(dir.path());
    status = RunUnlzexe("IN.EXE", "OUT.EXE", out);
  }
  const Integrity integrity = CheckIntegrity(v.file);
  const Bytes target = dir.ReadBytes("OUT.EXE");
  if (status == ExitStatus::kDone) {
    ++outcome.written;
    EXPECT_EQ(integrity.fault, "");
    EXPECT_EQ(target, WriteExe(integrity.program.exe));
    const ExeFile back = ParseExe(target);
    for (const tools::ExeRelocation& r : back.relocations) {
      EXPECT_LE(LinearAddress(r) + 2u, back.image.size());
    }
    return;
  }
  ++outcome.refused;
  EXPECT_TRUE(target.empty()) << out.str();
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"IN.EXE", "OUT.EXE"}));
  EXPECT_NE(out.str().find("not LZEXE file: IN.EXE"), std::string::npos) << out.str();
  if (!integrity.marked) {
    EXPECT_EQ(status, ExitStatus::kNothingDone) << out.str();
    return;
  }
  EXPECT_EQ(status, ExitStatus::kFailed) << out.str();
  EXPECT_NE(out.str().find("UNLZEXE: " + integrity.fault + "\n"), std::string::npos) << out.str();
  try {
    DecompressExe(v.file);
    outcome.decodable_but_refused.push_back(integrity.fault);
  } catch (const FormatError&) {
  }
}

TEST(UnlzexeProofTest, ADamagedProgramIsRefusedOrWrittenWhole) {
  const ExeFile exe = test::SyntheticProgram(12000, 77);
  ASSERT_FALSE(exe.relocations.empty());
  for (const LzVersion version : {LzVersion::k091, LzVersion::k090}) {
    SCOPED_TRACE(version == LzVersion::k090 ? "0.90" : "0.91");
    const Bytes packed = version == LzVersion::k090 ? test::WriteLz090(exe) : CompressExe(exe).file;
    testsupport::ScratchDir dir;
    Outcome outcome;
    for (const Variant& v : Damaged(packed, version)) Check(dir, v, outcome);
    // The table holds both outcomes, and damage that the decoder alone lets through: relocations
    // outside the image, a stream that ends early.
    EXPECT_GT(outcome.written, 0u);
    EXPECT_GT(outcome.refused, 0u);
    for (const char* fault : {"relocation at image address", "stream ends"}) {
      EXPECT_TRUE(std::any_of(outcome.decodable_but_refused.begin(),
                              outcome.decodable_but_refused.end(),
                              [&](const std::string& f) { return f.find(fault) != f.npos; }))
          << fault;
    }
  }
}

}  // namespace
}  // namespace lzformat
