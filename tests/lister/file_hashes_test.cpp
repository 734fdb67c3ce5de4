// SPDX-License-Identifier: MIT
// --hash: SHA-1 and CRC-32 of the whole file against published check values, the load image's
// SHA-1 the same for two copies of one image that differ in header and overlay (across the read
// chunks too), and empty where the image is not known.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "formats/lzexe_unpack.h"
#include "lister/exit_status.h"
#include "lister_fixture.h"
#include "tests/formats/format_fixtures.h"
#include "tests/tools/lzformat/lz090_writer.h"
#include "tests/tools/lzformat/synthetic_program.h"
#include "tools/lzformat/lzexe_file.h"

namespace pakscan {
namespace {

// FIPS 180 and the CRC catalogue's check values.
constexpr char kSha1OfAbc[] = "a9993e364706816aba3e25717850c26c9cd0d89d";
constexpr char kSha1Of123456789[] = "f7c3bc1d808e04732adf679965ccc34ca7ae3441";
constexpr char kCrc32Of123456789[] = "cbf43926";

// A plain MZ program: a header of `header_paras` paragraphs, the image, then `overlay`; the
// header declares `declared` bytes (header and image when 0).
std::string Plain(const std::string& image, uint16_t header_paras, const std::string& overlay = "",
                  uint32_t declared = 0) {
  std::string bytes(header_paras * 16u, '\0');
  if (declared == 0) declared = static_cast<uint32_t>(bytes.size() + image.size());
  const uint32_t pages = (declared + 511) / 512;
  const uint32_t last = declared % 512;
  const unsigned char fields[] = {'M',
                                  'Z',
                                  static_cast<unsigned char>(last),
                                  static_cast<unsigned char>(last >> 8),
                                  static_cast<unsigned char>(pages),
                                  static_cast<unsigned char>(pages >> 8),
                                  0,
                                  0,
                                  static_cast<unsigned char>(header_paras),
                                  0};
  bytes.replace(0, sizeof fields, reinterpret_cast<const char*>(fields), sizeof fields);
  return bytes + image + overlay;
}

// The tab-separated fields of each record of `out` but the heading.
std::vector<std::vector<std::string>> Rows(const std::string& out) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(out);
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    for (size_t from = 0;;) {
      const size_t tab = line.find('\t', from);
      fields.push_back(line.substr(from, tab - from));
      if (tab == std::string::npos) break;
      from = tab + 1;
    }
    rows.push_back(fields);
  }
  return rows;
}

class FileHashesTest : public test::ListerTest {
 protected:
  // Writes each case's file (its `name` and `bytes`) and scans them all with --hash in TSV.
  template <typename Cases>
  test::ProgramRun ScanWritten(const Cases& cases) {
    std::vector<std::string> args = {"--hash", "--format=tsv"};
    for (const auto& c : cases) {
      MakeFile(c.name, c.bytes);
      args.push_back(c.name);
    }
    return RunProgram(args, "", {}, false);
  }
};

TEST_F(FileHashesTest, HashesOfFileAndImage) {
  std::string big_image;
  for (int i = 0; i < 200000; ++i) big_image += static_cast<char>(i * 7 + i / 256);
  const formats::test::Bytes packed = formats::test::OwnLzexe091(3000);
  struct Case {
    const char* name;
    std::string bytes;
    std::string sha1;        // empty: not checked
    std::string image_sha1;  // "=NAME": the same as that file's; "*": any hash
    std::string crc32;
  };
  const Case cases[] = {
      {"CHECK.EXE", "123456789", kSha1Of123456789, "", kCrc32Of123456789},
      {"ABC.EXE", Plain("abc", 2), "", kSha1OfAbc, ""},
      {"ABCBIG.EXE", Plain("abc", 5, "overlay data"), "", kSha1OfAbc, ""},
      {"BIG1.EXE", Plain(big_image, 2), "", "*", ""},
      {"BIG2.EXE", Plain(big_image, 37, std::string(70000, 'o')), "", "=BIG1.EXE", ""},
      // The header declares more than the file holds: the image is not all there.
      {"CUT.EXE", Plain("abc", 2, "", 600), "", "", ""},
      {"PACKED.EXE", std::string(packed.begin(), packed.end()), "", "*", ""},
  };
  const test::ProgramRun run = ScanWritten(cases);
  ASSERT_EQ(run.code, kScanAllRead) << run.err;
  EXPECT_TRUE(run.out.starts_with(
      "path\tkind\tversion\tsize\tflags\toverlay\treason\tsha1\timage_sha1\tcrc32\n"));
  const std::vector<std::vector<std::string>> rows = Rows(run.out);
  ASSERT_EQ(rows.size(), std::size(cases));
  std::map<std::string, std::string> image_of;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    ASSERT_EQ(rows[i].size(), 10u);
    image_of[c.name] = rows[i][8];
    EXPECT_EQ(rows[i][7].size(), 40u);
    EXPECT_EQ(rows[i][9].size(), 8u);
    if (!c.sha1.empty()) {
      EXPECT_EQ(rows[i][7], c.sha1);
    }
    if (!c.crc32.empty()) {
      EXPECT_EQ(rows[i][9], c.crc32);
    }
    if (c.image_sha1 == "*") {
      EXPECT_EQ(rows[i][8].size(), 40u);
    } else if (c.image_sha1.starts_with("=")) {
      EXPECT_EQ(rows[i][8], image_of[c.image_sha1.substr(1)]);
      EXPECT_NE(rows[i][7], rows[i - 1][7]) << "the files differ";
    } else {
      EXPECT_EQ(rows[i][8], c.image_sha1);
    }
  }
}

std::string Text(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// A packed copy has the image hash of its original: each LZEXE layout, with an overlay behind
// it or its tag written over, and EXEPACK's two variables blocks, on programs of one segment and of
// several; a packed program that does not unpack has none.
TEST_F(FileHashesTest, APackedCopyMatchesItsOriginal) {
  lzformat::ExeFile program = lzformat::test::SyntheticProgram(30000, 4);
  std::vector<uint8_t> damaged = lzformat::CompressExe(program).file;
  // A relocation table of skips alone runs past 1 MiB.
  const formats::MzHeader header = formats::ReadMzHeader(damaged);
  const size_t table = formats::EntrySegmentStart(header) + formats::kLzexeRelocTable091;
  std::fill(damaged.begin() + static_cast<ptrdiff_t>(table), damaged.end(), 0);
  std::vector<uint8_t> retagged = lzformat::CompressExe(program).file;
  std::copy_n("RJSX", 4, retagged.begin() + formats::kPackerFieldsAt);
  struct Case {
    std::string name;
    std::string bytes;
    std::string original = "";  // whose image hash it has; empty: none
  };
  std::vector<Case> cases = {
      {.name = "ORIGINAL.EXE", .bytes = Text(lzformat::WriteExe(program))},
      {.name = "LZ91.EXE",
       .bytes = Text(lzformat::CompressExe(program).file),
       .original = "ORIGINAL.EXE"},
      {.name = "LZ90.EXE",
       .bytes = Text(lzformat::test::WriteLz090(program)),
       .original = "ORIGINAL.EXE"},
      {.name = "DAMAGED.EXE", .bytes = Text(damaged)},
      {.name = "RJSX.EXE", .bytes = Text(retagged), .original = "ORIGINAL.EXE"},
  };
  program.trailer.assign(5000, 0x5A);
  cases.push_back({.name = "LZ91OVL.EXE",
                   .bytes = Text(lzformat::CompressExe(program).file),
                   .original = "ORIGINAL.EXE"});
  for (const std::string name : {"RELOCS", "BIG"}) {
    const std::string original = name + ".EXE";
    cases.push_back({.name = original, .bytes = test::ReadFile(TESTDATA_DIR "/" + original)});
    for (const std::string packed : {"packed16", "packed18"}) {
      cases.push_back({.name = packed + original,
                       .bytes = test::ReadFile(TESTDATA_DIR "/" + packed + "/" + original),
                       .original = original});
    }
  }
  const test::ProgramRun run = ScanWritten(cases);
  ASSERT_EQ(run.code, kScanAllRead) << run.err;
  const std::vector<std::vector<std::string>> rows = Rows(run.out);
  ASSERT_EQ(rows.size(), cases.size());
  std::map<std::string, std::string> image_of;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name + " (" + rows[i][1] + ")");
    ASSERT_EQ(rows[i].size(), 10u);
    image_of[c.name] = rows[i][8];
    if (c.original.empty() && c.name == "DAMAGED.EXE") {
      EXPECT_EQ(rows[i][1], "lzexe");
      EXPECT_EQ(rows[i][8], "");
    } else if (c.original.empty()) {
      EXPECT_EQ(rows[i][1], "plain");
      EXPECT_EQ(rows[i][8].size(), 40u);
    } else {
      EXPECT_NE(rows[i][1], "plain");
      EXPECT_EQ(rows[i][8], image_of[c.original]);
      EXPECT_NE(rows[i][7], image_of[c.original]);
    }
  }
}

TEST_F(FileHashesTest, HashesInEveryFormat) {
  MakeFile("CHECK.EXE", "123456789");
  const test::ProgramRun line = RunProgram({"--hash", "CHECK.EXE"}, "", {}, false);
  EXPECT_EQ(line.out, "CHECK.EXE: not-mz, sha1 " + std::string(kSha1Of123456789) + ", crc32 " +
                          kCrc32Of123456789 + "\n");
  const test::ProgramRun json =
      RunProgram({"--hash", "--format=json", "CHECK.EXE", "NOSUCH"}, "", {}, false);
  EXPECT_EQ(json.code, kScanSomeUnread);
  EXPECT_EQ(json.out,
            "{\"path\":\"CHECK.EXE\",\"kind\":\"not-mz\",\"version\":\"\",\"size\":9,\"flags\":[],"
            "\"overlay\":0,\"reason\":\"\",\"sha1\":\"" +
                std::string(kSha1Of123456789) + "\",\"image_sha1\":\"\",\"crc32\":\"" +
                kCrc32Of123456789 +
                "\"}\n"
                "{\"path\":\"NOSUCH\",\"kind\":\"error\",\"version\":\"\",\"size\":0,\"flags\":[],"
                "\"overlay\":0,\"reason\":\"No such file or directory\",\"sha1\":\"\","
                "\"image_sha1\":\"\",\"crc32\":\"\"}\n");
}

}  // namespace
}  // namespace pakscan
