// SPDX-License-Identifier: MIT
// Scans with --archives of archives the test writes with libarchive (and of LHA archives it
// writes from the header layout, which libarchive reads only): the formats, nested archives
// to the depth limit, hostile member names kept as data, a large member of zeros read in little
// time and memory, damaged and encrypted members as error records, and archives left shut
// without the option.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "lister/exit_status.h"
#include "lister_fixture.h"

namespace pakscan {
namespace {

using test::ReadFile;

namespace fs = std::filesystem;
using namespace std::string_literals;

const std::string kHeading = "path\tkind\tversion\tsize\tflags\toverlay\treason\tmember\n";

// 64 bytes starting "MZ" with the four bytes at offset 28.
std::string Exe(const std::string& mark28) {
  std::string bytes(64, '\0');
  bytes.replace(0, 2, "MZ");
  bytes.replace(28, mark28.size(), mark28);
  return bytes;
}

struct Member {
  std::string name;
  std::string bytes;
  uint64_t zeros = 0;  // bytes of zeros behind `bytes`, written in blocks
};

// How the archive is written: its format and filter, options and a passphrase.
struct Writer {
  std::function<int(struct archive*)> format;
  std::function<int(struct archive*)> filter = archive_write_add_filter_none;
  const char* options = nullptr;
  const char* passphrase = nullptr;
};

Writer Zip() {
  return {archive_write_set_format_zip};
}

// The archive's bytes; empty when libarchive refuses to write it so.
std::string WriteArchive(const Writer& how, const std::vector<Member>& members) {
  struct archive* a = archive_write_new();
  std::string bytes;
  bool ok =
      how.format(a) == ARCHIVE_OK && how.filter(a) == ARCHIVE_OK &&
      (how.options == nullptr || archive_write_set_options(a, how.options) == ARCHIVE_OK) &&
      (how.passphrase == nullptr || archive_write_set_passphrase(a, how.passphrase) == ARCHIVE_OK);
  auto write = [](struct archive*, void* data, const void* buffer, size_t size) -> la_ssize_t {
    static_cast<std::string*>(data)->append(static_cast<const char*>(buffer), size);
    return static_cast<la_ssize_t>(size);
  };
  ok = ok && archive_write_open(a, &bytes, nullptr, write, nullptr) == ARCHIVE_OK;
  const std::string block(1 << 20, '\0');
  for (const Member& m : members) {
    if (!ok) break;
    struct archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, m.name.c_str());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, static_cast<la_int64_t>(m.bytes.size() + m.zeros));
    ok = archive_write_header(a, entry) == ARCHIVE_OK &&
         archive_write_data(a, m.bytes.data(), m.bytes.size()) ==
             static_cast<la_ssize_t>(m.bytes.size());
    for (uint64_t left = m.zeros; ok && left != 0;) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(left, block.size()));
      ok = archive_write_data(a, block.data(), n) == static_cast<la_ssize_t>(n);
      left -= n;
    }
    archive_entry_free(entry);
  }
  ok = archive_write_close(a) == ARCHIVE_OK && ok;
  archive_write_free(a);
  return ok ? bytes : std::string();
}

// CRC-16 as LHA's headers carry it: polynomial A001h over the bits low first, from 0.
uint16_t LhaCrc16(const std::string& bytes) {
  uint16_t crc = 0;
  for (const char c : bytes) {
    crc = static_cast<uint16_t>(crc ^ static_cast<uint8_t>(c));
    for (int bit = 0; bit < 8; ++bit) {
      crc = static_cast<uint16_t>((crc & 1) != 0 ? (crc >> 1) ^ 0xA001 : crc >> 1);
    }
  }
  return crc;
}

std::string LittleEndian(uint32_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
  return out;
}

// An LHA archive of stored members (method -lh0-) in level-0 headers, as the published header
// layout gives it: header size and checksum, method, packed and original size, DOS date and time,
// attribute, level, name length, name, CRC-16 of the data; a 0 byte ends the archive. libarchive
// reads LHA but does not write it.
std::string LhaArchive(const std::vector<Member>& members) {
  constexpr uint32_t kDosDateTime = 0x5A2E6000;  // 2025-01-14 12:00
  std::string archive;
  for (const Member& m : members) {
    const uint32_t size = static_cast<uint32_t>(m.bytes.size());
    const std::string fields = "-lh0-" + LittleEndian(size, 4) + LittleEndian(size, 4) +
                               LittleEndian(kDosDateTime, 4) + "\x20\x00"s +
                               static_cast<char>(m.name.size()) + m.name +
                               LittleEndian(LhaCrc16(m.bytes), 2);
    uint8_t sum = 0;
    for (const char c : fields) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
    archive += static_cast<char>(fields.size());
    archive += static_cast<char>(sum);
    archive += fields + m.bytes;
  }
  return archive + '\0';
}

class ArchiveScanTest : public test::ListerTest {
 protected:
  struct Ended {
    int status = -1;
    std::string out;
    std::string err;
    long max_rss_kib = 0;
    double seconds = 0;
  };
  Ended Run(const std::string& args) {
    const std::string command =
        "cd '" + dir.string() + "' && " + PAKSCAN_PATH + " " + args + " > ..out 2> ..err";
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    Ended ended;
    ended.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (WIFEXITED(status)) ended.status = WEXITSTATUS(status);
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    ended.max_rss_kib = usage.ru_maxrss;
    ended.out = ReadFile(dir / "..out");
    ended.err = ReadFile(dir / "..err");
    fs::remove(dir / "..out");
    fs::remove(dir / "..err");
    return ended;
  }
};

TEST_F(ArchiveScanTest, FormatsAndNesting) {
  const std::vector<Member> programs = {{"GAME.EXE", Exe("LZ91")}, {"notes.txt", "text"}};
  struct Case {
    const char* name;
    Writer how;
  };
  const Case cases[] = {
      {"A.ZIP", Zip()},
      {"B.tar", {archive_write_set_format_pax_restricted}},
      {"C.tar.gz", {archive_write_set_format_ustar, archive_write_add_filter_gzip}},
      {"D.7z", {archive_write_set_format_7zip}},
      {"E.iso", {archive_write_set_format_iso9660}},
  };
  std::string expected = kHeading;
  for (const Case& c : cases) {
    const std::string bytes = WriteArchive(c.how, programs);
    ASSERT_FALSE(bytes.empty()) << c.name;
    MakeFile(std::string("sets/") + c.name, bytes);
  }
  MakeFile("sets/F.LZH", LhaArchive(programs));
  // The ISO 9660 writer lists names in upper case with a version; the others as written.
  expected += "sets/A.ZIP\tlzexe\t0.91\t64\t\t0\t\tGAME.EXE\n";
  expected += "sets/B.tar\tlzexe\t0.91\t64\t\t0\t\tGAME.EXE\n";
  expected += "sets/C.tar.gz\tlzexe\t0.91\t64\t\t0\t\tGAME.EXE\n";
  expected += "sets/D.7z\tlzexe\t0.91\t64\t\t0\t\tGAME.EXE\n";
  expected += "sets/E.iso\tlzexe\t0.91\t64\t\t0\t\tGAME.EXE\n";
  expected += "sets/F.LZH\tlzexe\t0.91\t64\t\t0\t\tGAME.EXE\n";
  const Ended formats = Run("--archives --recursive --format=tsv sets");
  EXPECT_EQ(formats.status, kScanAllRead) << formats.err;
  EXPECT_EQ(formats.out, expected);

  // A tar in a ZIP in a ZIP, and archives deeper than the limit left shut.
  std::string nested =
      WriteArchive({archive_write_set_format_ustar}, {{"IN/DEEP.EXE", Exe("LZ09")}});
  nested = WriteArchive(Zip(), {{"x/level3.tar", nested}});
  nested = WriteArchive(Zip(), {{"PLAIN.EXE", Exe("")}, {"level2.zip", nested}});
  MakeFile("NEST.ZIP", nested);
  std::string too_deep = WriteArchive(Zip(), {{"FIVE.EXE", Exe("")}});
  for (const char* program : {"L4.EXE", "L3.EXE", "L2.EXE", "L1.EXE"}) {
    too_deep = WriteArchive(Zip(), {{program, Exe("")}, {"down.zip", too_deep}});
  }
  MakeFile("DEEP.ZIP", too_deep);
  const Ended deep = Run("--archives NEST.ZIP DEEP.ZIP");
  EXPECT_EQ(deep.status, kScanAllRead) << deep.err;
  EXPECT_EQ(deep.out,
            "NEST.ZIP\\>PLAIN.EXE: plain\n"
            "NEST.ZIP\\>level2.zip\\>x/level3.tar\\>IN/DEEP.EXE: lzexe 0.90\n"
            "DEEP.ZIP\\>L1.EXE: plain\n"
            "DEEP.ZIP\\>down.zip\\>L2.EXE: plain\n"
            "DEEP.ZIP\\>down.zip\\>down.zip\\>L3.EXE: plain\n"
            "DEEP.ZIP\\>down.zip\\>down.zip\\>down.zip\\>L4.EXE: plain\n");

  // Without --archives an archive is not opened, even when named.
  const Ended shut = Run("--recursive --format=tsv sets NEST.ZIP");
  EXPECT_EQ(shut.status, kScanAllRead);
  EXPECT_EQ(shut.out, "path\tkind\tversion\tsize\tflags\toverlay\treason\nNEST.ZIP\tnot-mz\t\t" +
                          std::to_string(nested.size()) + "\t\t0\t\n");
}

TEST_F(ArchiveScanTest, HostileNamesAreData) {
  MakeFile("H.ZIP", WriteArchive(Zip(), {{"../../UP.EXE", Exe("LZ91")},
                                         {"/etc/ABS.EXE", Exe("")},
                                         {"ctl\x01\x1b[2J\n.EXE", Exe("")}}));
  // ZIP names use slashes, and libarchive reads a backslash there as one; tar keeps it.
  MakeFile("H.tar", WriteArchive({archive_write_set_format_ustar}, {{"back\\slash.EXE", Exe("")}}));
  const Ended text = Run("--archives H.ZIP H.tar");
  EXPECT_EQ(text.status, kScanAllRead) << text.err;
  EXPECT_EQ(text.out,
            "H.ZIP\\>../../UP.EXE: lzexe 0.91\n"
            "H.ZIP\\>/etc/ABS.EXE: plain\n"
            "H.ZIP\\>ctl\\x01\\x1b[2J\\n.EXE: plain\n"
            "H.tar\\>back\\\\slash.EXE: plain\n");
  const Ended json = Run("--archives --format=json H.ZIP");
  EXPECT_NE(json.out.find("\"member\":[\"ctl\\u0001\\u001b[2J\\u000a.EXE\"]"), std::string::npos)
      << json.out;
  size_t entries = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir.parent_path() / dir.filename())) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 2u) << "nothing written beside the archives";
  EXPECT_FALSE(fs::exists(dir.parent_path().parent_path() / "UP.EXE"));
}

// A member of 2 GiB of zeros: its first bytes tell what it is, the rest is skipped as libarchive
// decompresses it, in seconds and in the memory of a small program.
TEST_F(ArchiveScanTest, LargeMemberOfZeros) {
  constexpr uint64_t kBombBytes = uint64_t{2} << 30;
  MakeFile("BOMB.ZIP", WriteArchive(Zip(), {{"ZERO.EXE", "", kBombBytes}, {"AFTER.EXE", Exe("")}}));
  const Ended ended = Run("--archives BOMB.ZIP");
  EXPECT_EQ(ended.status, kScanAllRead) << ended.err;
  EXPECT_EQ(ended.out, "BOMB.ZIP\\>ZERO.EXE: not-mz\nBOMB.ZIP\\>AFTER.EXE: plain\n");
  EXPECT_LT(ended.seconds, 30.0);
  EXPECT_LT(ended.max_rss_kib, 64 * 1024);
}

// With --hash a member is read whole: its hashes are those of the same bytes as a host file,
// for a member longer than what identification holds too, and a packed member's image is the
// unpacked one.
TEST_F(ArchiveScanTest, MemberHashesAsTheFiles) {
  const std::string program = ReadFile(fs::path(TESTDATA_DIR) / "RELOCS.EXE");
  const std::string overlaid = program + std::string(300000, 'o');
  const std::string packed = ReadFile(fs::path(TESTDATA_DIR) / "packed16" / "RELOCS.EXE");
  MakeFile("files/RELOCS.EXE", program);
  MakeFile("files/OVERLAID.EXE", overlaid);
  MakeFile("files/PACKED.EXE", packed);
  const std::vector<Member> members = {
      {"OVERLAID.EXE", overlaid}, {"PACKED.EXE", packed}, {"RELOCS.EXE", program}};
  MakeFile("SET.ZIP", WriteArchive(Zip(), members));
  MakeFile("SET.tar.gz",
           WriteArchive({archive_write_set_format_ustar, archive_write_add_filter_gzip}, members));
  const Ended files = Run("--hash --format=json --recursive files");
  const Ended archives = Run("--hash --format=json --archives SET.ZIP SET.tar.gz");
  ASSERT_EQ(archives.status, kScanAllRead) << archives.err;
  // The hash fields of each record, in order.
  auto hashes = [](const std::string& out) {
    std::vector<std::string> found;
    for (size_t at = 0; (at = out.find(",\"sha1\":", at)) != std::string::npos; ++at) {
      found.push_back(out.substr(at, out.find('}', at) - at));
    }
    return found;
  };
  const std::vector<std::string> of_files = hashes(files.out);
  ASSERT_EQ(of_files.size(), 3u) << files.out;
  std::vector<std::string> twice = of_files;
  twice.insert(twice.end(), of_files.begin(), of_files.end());
  EXPECT_EQ(hashes(archives.out), twice) << archives.out;
  // All three have the image of RELOCS.EXE, the overlay and the packing apart.
  const std::string image = of_files[2].substr(of_files[2].find("\"image_sha1\""), 55);
  ASSERT_EQ(image.back(), '"') << of_files[2];
  EXPECT_NE(of_files[0].find(image), std::string::npos) << of_files[0];
  EXPECT_NE(of_files[1].find(image), std::string::npos) << of_files[1];
}

TEST_F(ArchiveScanTest, DamagedAndEncryptedMembers) {
  // B.EXE of bytes that do not compress, so that the cut lies inside its data.
  std::string noise;
  for (uint32_t x = 1; noise.size() < 5000;) {
    x = x * 1103515245 + 12345;
    noise += static_cast<char>(x >> 16);
  }
  const std::string zip = WriteArchive(Zip(), {{"A.EXE", Exe("LZ91")}, {"B.EXE", noise}});
  MakeFile("CUT.ZIP", zip.substr(0, zip.size() / 2));
  MakeFile("JUNK.ZIP", "this is not an archive at all");
  const Ended damaged = Run("--archives --format=tsv CUT.ZIP JUNK.ZIP");
  EXPECT_EQ(damaged.status, kScanSomeUnread);
  EXPECT_TRUE(damaged.out.starts_with(kHeading + "CUT.ZIP\tlzexe\t0.91\t64\t\t0\t\tA.EXE\n"))
      << damaged.out;
  EXPECT_NE(damaged.out.find("\nJUNK.ZIP\terror\t\t0\t\t0\t"), std::string::npos) << damaged.out;
  EXPECT_NE(damaged.out.find("\nCUT.ZIP\terror\t\t0\t\t0\t"), std::string::npos) << damaged.out;
  EXPECT_NE(damaged.out.find("\tB.EXE\n"), std::string::npos) << "the member cut short is named";
  EXPECT_NE(damaged.err.find("pakscan: JUNK.ZIP: "), std::string::npos) << damaged.err;

  // A 7z archive is read by seeking, which a member's stream cannot: the 7z one record, the scan
  // going on behind it.
  const std::string seven = WriteArchive({archive_write_set_format_7zip}, {{"S.EXE", Exe("")}});
  MakeFile("SEVEN.ZIP", WriteArchive(Zip(), {{"in.7z", seven}, {"AFTER.EXE", Exe("")}}));
  const Ended inner_7z = Run("--archives --format=tsv SEVEN.ZIP");
  EXPECT_EQ(inner_7z.status, kScanSomeUnread);
  EXPECT_EQ(inner_7z.out, kHeading +
                              "SEVEN.ZIP\terror\t\t0\t\t0\ta 7z archive inside another archive is "
                              "not read\tin.7z\n"
                              "SEVEN.ZIP\tplain\t\t64\t\t0\t\tAFTER.EXE\n");

  const std::string locked =
      WriteArchive({archive_write_set_format_zip, archive_write_add_filter_none,
                    "zip:encryption=zipcrypt", "secret"},
                   {{"LOCKED.EXE", Exe("LZ91")}});
  if (locked.empty()) GTEST_SKIP() << "this libarchive cannot write an encrypted ZIP member";
  MakeFile("LOCKED.ZIP", WriteArchive(Zip(), {{"OPEN.EXE", Exe("")}, {"inner.zip", locked}}));
  const Ended encrypted = Run("--archives --format=tsv LOCKED.ZIP");
  EXPECT_EQ(encrypted.status, kScanSomeUnread);
  EXPECT_TRUE(encrypted.out.starts_with(kHeading + "LOCKED.ZIP\tplain\t\t64\t\t0\t\tOPEN.EXE\n" +
                                        "LOCKED.ZIP\terror\t\t0\t\t0\t"))
      << encrypted.out;
  EXPECT_TRUE(encrypted.out.ends_with("\tinner.zip\\>LOCKED.EXE\n")) << encrypted.out;
}

}  // namespace
}  // namespace pakscan
