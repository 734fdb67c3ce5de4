// SPDX-License-Identifier: MIT
// What the DOS layer learns ahead of the program to spare host lookups: attribute records kept
// while an entry is unchanged, directory entries looked up a batch ahead (on helper threads for a
// large directory), and the attribute call opening the file for the open that follows it. None
// of it may ever show the program a file as it no longer is.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "dos_fixture.h"
#include "pc/dos/directory.h"
#include "pc/dos/files.h"
#include "pc/dos/find.h"
#include "pc/hostfs/attribute_records.h"
#include "pc/hostfs/dos_attributes.h"
#include "pc/hostfs/fs_faults.h"
#include "pc/hostfs/thread_faults.h"
#include "pc/machine.h"
#include "tests/support/virtual_host.h"

namespace pc::dos {
namespace {

using namespace std::chrono_literals;

constexpr const char* kRecord = "user.DOSATTRIB";

// Long enough for every entry made so far to count as unchanged for a while.
void LetTimeStampsSettle() {
  std::this_thread::sleep_for(150ms);
}

size_t OpenDescriptors() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

TEST(KeptAttributeRecords, UsedOnlyForTheSameEntryWithASettledChangeTime) {
  constexpr int64_t kSecond = 1'000'000'000;
  struct Case {
    const char* what;
    int64_t changed_ns;  // the entry's change time, before the read at 100 s
    bool answered;
    bool same_entry;  // looked up again with the same inode and change time
    bool kept;
  } cases[] = {
      {"changed a second before the read", 99 * kSecond + 1, true, true, true},
      {"changed 101 ms before", 100 * kSecond - 101'000'000 + 7, true, true, true},
      {"changed 99 ms before", 100 * kSecond - 99'000'000 + 7, true, true, false},
      {"changed during the read", 100 * kSecond + 3, true, true, false},
      {"whole-second stamp 2 s before", 98 * kSecond, true, true, false},
      {"whole-second stamp 3 s before", 97 * kSecond, true, true, true},
      {"the host gave no answer", 90 * kSecond + 1, false, true, false},
      {"another entry or change time now", 90 * kSecond + 1, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hostfs::AttributeRecords kept;
    struct stat st {};
    st.st_dev = 3;
    st.st_ino = 42;
    st.st_mode = S_IFREG | 0644;
    st.st_ctim = {static_cast<time_t>(c.changed_ns / kSecond), c.changed_ns % kSecond};
    hostfs::RecordRead read;
    read.record = 0x22;
    read.answered = c.answered;
    read.read_at = {100, 0};
    kept.Keep("/d/F.EXE", st, read);
    const hostfs::AttributeRecords::Known* known = kept.Find("/d/F.EXE");
    ASSERT_NE(known, nullptr);
    EXPECT_TRUE(known->regular);
    EXPECT_EQ(kept.Find("/d/G.EXE"), nullptr);
    struct stat now = st;
    if (!c.same_entry) now.st_ctim.tv_nsec += 1;
    const std::optional<uint8_t>* record = hostfs::AttributeRecords::RecordOf(known, now);
    EXPECT_EQ(record != nullptr, c.kept);
    if (record != nullptr) {
      EXPECT_EQ(*record, std::optional<uint8_t>(0x22));
    }
    now = st;
    now.st_ino = 43;
    EXPECT_EQ(hostfs::AttributeRecords::RecordOf(known, now), nullptr);
  }
}

class Lookahead : public test::DosTest {
 protected:
  Lookahead() { SetDta(&dta_); }

  // Every entry a search reports, with its attributes.
  std::map<std::string, uint8_t> Search(const std::string& spec) {
    std::map<std::string, uint8_t> found;
    Status s = FindFirst(spec, 0x3F);
    while (s.ok()) {
      found[dta_.long_name] = dta_.record.attribute;
      s = FindNext();
    }
    EXPECT_EQ(s.error(), Error::kNoMoreFiles);
    return found;
  }

  static uint16_t Attributes(const std::string& name) {
    uint16_t attributes = 0xFFFF;
    EXPECT_TRUE(GetAttributes(name, attributes).ok()) << name;
    return attributes;
  }

  static std::string ReadAll(const std::string& name) {
    uint16_t handle = 0;
    if (!Open(name, kAccessRead, handle).ok()) return "(cannot open)";
    uint8_t buffer[64];
    uint16_t count = 0;
    Read(handle, buffer, count);
    Close(handle);
    return std::string(reinterpret_cast<const char*>(buffer), count);
  }

  // Puts a file of the given content in place of `name`, as another program saving it does.
  static void Replace(const std::string& name, const std::string& content) {
    MakeFile("replacement.tmp", content);
    ASSERT_EQ(::rename("replacement.tmp", name.c_str()), 0);
  }

  FindData dta_{};
};

TEST_F(Lookahead, AChangedAttributeRecordIsReadAgain) {
  if (!hostfs::SupportsDosAttributeRecord(".")) GTEST_SKIP() << "no user extended attributes here";
  MakeFile("f.txt");
  MakeFile("dir/g.txt");
  LetTimeStampsSettle();
  EXPECT_EQ(Search("*.TXT")["f.txt"], kAttrArchive);
  EXPECT_EQ(Attributes("F.TXT"), kAttrArchive);
  EXPECT_EQ(Attributes("DIR\\G.TXT"), kAttrArchive);
  // Another program changes the records and the permissions meanwhile.
  ASSERT_EQ(::setxattr("f.txt", kRecord, "0x2", 3, 0), 0);
  ASSERT_EQ(::setxattr("dir/g.txt", kRecord, "0x24", 4, 0), 0);
  EXPECT_EQ(Attributes("F.TXT"), kAttrHidden);
  EXPECT_EQ(Attributes("DIR\\G.TXT"), kAttrSystem | kAttrArchive);
  ::chmod("f.txt", 0444);
  EXPECT_EQ(Attributes("F.TXT"), kAttrHidden | kAttrReadOnly);
  EXPECT_EQ(Search("*.TXT")["f.txt"], kAttrHidden | kAttrReadOnly);
  // And its own changes show at once.
  ASSERT_TRUE(SetAttributes("DIR\\G.TXT", kAttrArchive).ok());
  EXPECT_EQ(Attributes("DIR\\G.TXT"), kAttrArchive);
}

TEST_F(Lookahead, OpenAfterTheAttributeCallGetsTheFileAsItIsThen) {
  MakeFile("a.exe", "first");
  MakeFile("b.exe", "other");
  Search("*.EXE");  // names then spelt as the host spells them, as a lister takes them
  size_t descriptors = OpenDescriptors();

  // Right after the attribute call: the very file whose attributes it gave, even if it was
  // replaced in the moment between. (A loaded machine may hold the test up past that moment;
  // then it tries again.)
  std::string got;
  for (int attempt = 0; attempt < 5 && got != "first"; ++attempt) {
    MakeFile("a.exe", "first");
    MakeFile("replacement.tmp", "first again");
    EXPECT_EQ(Attributes("a.exe"), kAttrArchive);
    ASSERT_EQ(::rename("replacement.tmp", "a.exe"), 0);
    got = ReadAll("a.exe");
  }
  EXPECT_EQ(got, "first");

  // Another call between them: the open looks again.
  EXPECT_EQ(Attributes("a.exe"), kAttrArchive);
  EXPECT_TRUE(FindFirst("b.exe", 0).ok());
  Replace("a.exe", "second");
  EXPECT_EQ(ReadAll("a.exe"), "second");

  // Another name, or a while later: the same.
  EXPECT_EQ(Attributes("a.exe"), kAttrArchive);
  Replace("b.exe", "renewed");
  EXPECT_EQ(ReadAll("b.exe"), "renewed");
  EXPECT_EQ(Attributes("a.exe"), kAttrArchive);
  std::this_thread::sleep_for(20ms);
  Replace("a.exe", "third");
  EXPECT_EQ(ReadAll("a.exe"), "third");

  // An open for writing after the attribute call makes its own.
  EXPECT_EQ(Attributes("a.exe"), kAttrArchive);
  uint16_t handle = 0;
  ASSERT_TRUE(Open("a.exe", kAccessWrite, handle).ok());
  uint16_t count = 0;
  EXPECT_TRUE(Write(handle, std::span(reinterpret_cast<const uint8_t*>("X"), 1), count).ok());
  EXPECT_TRUE(Close(handle).ok());
  EXPECT_EQ(FileText("a.exe"), "Xhird");

  // Nothing opened ahead is left open.
  EXPECT_EQ(Attributes("b.exe"), kAttrArchive);
  EXPECT_EQ(Search("*.EXE").size(), 2u);
  EXPECT_EQ(OpenDescriptors(), descriptors);
}

TEST_F(Lookahead, APipeIsNeverOpenedByTheAttributeCall) {
  ASSERT_EQ(::mkfifo("pipe.exe", 0644), 0);
  EXPECT_EQ(Search("*.EXE").count("pipe.exe"), 1u);
  Attributes("pipe.exe");
  // No reader came: a writer that does not wait is still turned away.
  int writer = ::open("pipe.exe", O_WRONLY | O_NONBLOCK);
  EXPECT_EQ(writer, -1);
  EXPECT_EQ(errno, ENXIO);
  if (writer >= 0) ::close(writer);
  uint16_t handle = 0;
  EXPECT_EQ(Open("PIPE.EXE", kAccessRead, handle).error(), Error::kAccessDenied);
}

// A directory large enough to be looked up on helper threads gives what a small one gives.
TEST_F(Lookahead, ALargeDirectoryIsListedWhole) {
  constexpr int kFiles = 1500;
  std::map<std::string, uint8_t> expected = {{".", kAttrDirectory}, {"..", kAttrDirectory}};
  for (int i = 0; i < kFiles; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%04d.EXE", i);
    MakeFile(name, "MZ");
    expected[name] = kAttrArchive;
  }
  MakeFile("sub/x");
  expected["sub"] = kAttrDirectory;
  MakeFile("locked.exe");
  ::chmod("locked.exe", 0444);
  expected["locked.exe"] = kAttrReadOnly | kAttrArchive;
  if (hostfs::SupportsDosAttributeRecord(".")) {
    MakeFile("hidden.exe");
    ASSERT_EQ(::setxattr("hidden.exe", kRecord, "0x2", 3, 0), 0);
    expected["hidden.exe"] = kAttrHidden;
  }
  ASSERT_EQ(::symlink("nowhere", "dangling.exe"), 0);  // gone by the time it is looked at
  EXPECT_EQ(Search("*.*"), expected);
  {
    // One host call after the other while a fault is injected, which counts on their order.
    hostfs::FsFault unrelated(hostfs::FsOp::kRemove, EIO);
    EXPECT_EQ(Search("*.*"), expected);
  }

  // A record saved in the middle of the second batch goes on from there.
  std::vector<std::string> order;
  FindData saved{};
  Status s = FindFirst("*.EXE", 0);
  while (s.ok()) {
    order.push_back(dta_.long_name);
    if (order.size() == 1100) saved = dta_;
    s = FindNext();
  }
  ASSERT_GT(order.size(), 1101u);
  dta_ = saved;
  ASSERT_TRUE(FindNext().ok());
  EXPECT_EQ(std::string(dta_.long_name), order[1100]);
}

// The look-up helper threads of this process (by the name they give themselves), each with the
// signals it holds off (the SigBlk mask of /proc/self/task/N/status).
std::vector<uint64_t> HelperSignalMasks() {
  std::vector<uint64_t> masks;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string name;
    std::getline(std::ifstream(task.path() / "comm"), name);
    if (name != "lookup") continue;
    std::ifstream status(task.path() / "status");
    uint64_t mask = 0;
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with("SigBlk:")) mask = std::stoull(line.substr(7), nullptr, 16);
    }
    masks.push_back(mask);
  }
  return masks;
}

uint64_t SignalBit(int sig) {
  return uint64_t{1} << (sig - 1);
}

// The helper threads belong to the machine: they hold every signal off, so that signals reach
// the program's own thread, and none is left once the machine goes, even with a search stopped
// half-way through a batch they were working on.
TEST_F(Lookahead, HelperThreadsEndWithTheirMachine) {
  for (int i = 0; i < 3000; ++i) {
    const std::string number = std::to_string(i);
    MakeFile("F" + number + ".EXE");
  }
  {
    pc::test::VirtualHost host;
    Machine machine(host);
    FindData dta{};
    SetDta(&dta);
    ASSERT_TRUE(FindFirst("*.EXE", 0).ok());
    for (int i = 0; i < 1500; ++i) ASSERT_TRUE(FindNext().ok());
    std::vector<uint64_t> masks = HelperSignalMasks();
    if (std::thread::hardware_concurrency() > 1) {
      EXPECT_FALSE(masks.empty());
    }
    for (uint64_t mask : masks) {
      for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP, SIGWINCH}) {
        EXPECT_NE(mask & SignalBit(sig), 0u) << "a helper takes signal " << sig;
      }
    }
  }
  EXPECT_TRUE(HelperSignalMasks().empty()) << "helper threads outlive their machine";
}

// A host that refuses threads, from the first or after a few, gives the listing of one with
// threads to spare: the look-ups go on without the help refused.
TEST_F(Lookahead, ALargeDirectoryIsListedWholeWhenThreadsAreRefused) {
  constexpr int kFiles = 2500;  // a batch and more, so that one is looked up beside the program
  for (int i = 0; i < kFiles; ++i) {
    const std::string number = std::to_string(i);
    MakeFile("F" + number + ".EXE", "MZ");
  }
  const std::map<std::string, uint8_t> expected = Search("*.*");
  ASSERT_EQ(expected.size(), kFiles + 2u);
  struct Case {
    const char* what;
    int allowed;  // threads started before the host refuses
  } cases[] = {
      {"every thread refused", 0},
      {"the second thread refused", 1},
      {"the fourth thread refused", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::test::VirtualHost host;
    Machine machine(host);
    SetDta(&dta_);
    hostfs::ThreadRefusal refusal(c.allowed);
    EXPECT_EQ(Search("*.*"), expected);
    if (std::thread::hardware_concurrency() > static_cast<unsigned>(c.allowed) + 1) {
      EXPECT_GT(refusal.refused(), 0) << "no thread start was refused";
    }
  }
}

}  // namespace
}  // namespace pc::dos
