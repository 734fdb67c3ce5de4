// SPDX-License-Identifier: MIT
#include "pc/hostfs/dos_attributes.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include <sys/xattr.h>

#include "pc/hostfs/host_files.h"

namespace pc::hostfs {

namespace {

// An entry's DOS attribute byte is put together from its host status and a text record in an
// extended attribute, and is taken apart again when set. The reading and writing templates take a
// path or a descriptor and leave it to the GetXattr and SetXattr overloads to tell them apart.
// Reads go through the caller's AttributeRecords first, and what the host answers is kept there.
// Where the file system has no such attributes, a read finds no record and a write counts as done.
constexpr const char* kRecordName = "user.DOSATTRIB";
constexpr uint8_t kReadOnly = 0x01;  // DOS attribute bits
constexpr uint8_t kHidden = 0x02;
constexpr uint8_t kSystem = 0x04;
constexpr uint8_t kDirectory = 0x10;
constexpr uint8_t kArchive = 0x20;
constexpr uint8_t kRecordBits = kHidden | kSystem | kArchive;  // what the record decides
constexpr size_t kRecordBytes = 256;  // the text form, or a whole binary one

// The attribute value at the start of a record: "0x" and hexadecimal digits, which is also how
// the longer binary records begin.
std::optional<uint8_t> ParseRecord(const char* text, ssize_t length) {
  if (length < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return std::nullopt;
  // An attribute value has no terminating zero, so the digits are copied into a string that
  // strtoul can stop in. It also stops at the first character that is no hexadecimal digit, and
  // only the low eight bits are kept: "0x120" gives 0x20.
  std::string digits(text + 2, static_cast<size_t>(length - 2));
  char* end = nullptr;
  unsigned long value = std::strtoul(digits.c_str(), &end, 16);
  if (end == digits.c_str()) return std::nullopt;
  return static_cast<uint8_t>(value);
}

bool NoRecordSupport(int error) {
  return error == ENOTSUP || error == EOPNOTSUPP;
}

template <class Target>
RecordRead ReadRecord(Target target) {
  RecordRead read;
  // Taken before the attribute is read, so that read_at is not later than the value it goes with.
  clock_gettime(CLOCK_REALTIME, &read.read_at);
  char text[kRecordBytes];
  ssize_t length = hostfs::GetXattr(target, kRecordName, text, sizeof text);
  // The record is longer than the buffer: a call with size 0 asks for its length, and a second
  // read fetches it whole. If either call fails, its errno decides `answered` below.
  if (length < 0 && errno == ERANGE) {
    ssize_t needed = hostfs::GetXattr(target, kRecordName, nullptr, 0);
    if (needed >= 0) {
      std::string longer(static_cast<size_t>(needed), '\0');
      length = hostfs::GetXattr(target, kRecordName, longer.data(), longer.size());
      if (length >= 0) {
        read.answered = true;
        read.record = ParseRecord(longer.data(), length);
        return read;
      }
    }
  }
  if (length >= 0) {
    read.answered = true;
    read.record = ParseRecord(text, length);
  } else {
    // A missing record is an answer too; any other error leaves `answered` false, which tells a
    // failed read from an entry without a record.
    read.answered = errno == ENODATA || NoRecordSupport(errno);
  }
  return read;
}

template <class Target>
int WriteRecord(Target target, uint8_t attributes) {
  char text[8];
  // At most four characters and the terminator, which is not stored. Zero becomes "0x0", just long
  // enough for ParseRecord.
  int length = std::snprintf(text, sizeof text, "0x%x", attributes);
  if (hostfs::SetXattr(target, kRecordName, text, static_cast<size_t>(length)) == 0) return 0;
  return NoRecordSupport(errno) ? 0 : errno;
}

}  // namespace

RecordRead ReadDosAttributeRecord(const std::string& path) {
  return ReadRecord(path);
}

uint8_t DosAttributesOf(const struct stat& st, std::optional<uint8_t> record) {
  bool directory = S_ISDIR(st.st_mode);
  uint8_t attributes = directory ? kDirectory : 0;
  if (!directory && (st.st_mode & S_IWUSR) == 0) attributes |= kReadOnly;
  // The record's read-only and directory bits are masked out, since the host status decides those:
  // 0x23 on a writable file gives 0x22.
  if (record) return static_cast<uint8_t>(attributes | (*record & kRecordBits));
  return directory ? attributes : static_cast<uint8_t>(attributes | kArchive);
}

uint8_t DosAttributes(const std::string& path, const struct stat& st, AttributeRecords& kept,
                      const AttributeRecords::Known* known) {
  // A pointer to an empty optional means that the entry is known to have no record, which also
  // saves the read.
  if (const std::optional<uint8_t>* record = AttributeRecords::RecordOf(known, st)) {
    return DosAttributesOf(st, *record);
  }
  RecordRead read = ReadRecord(path);
  kept.Keep(path, st, read);
  return DosAttributesOf(st, read.record);
}

uint8_t DosAttributes(const std::string& path, const struct stat& st, AttributeRecords& kept) {
  return DosAttributes(path, st, kept, kept.Find(path));
}

int SetDosAttributes(const std::string& path, const struct stat& st, uint8_t attributes) {
  // DOS has no links: what one points to may be anyone's file anywhere, and is never changed
  // through it.
  struct stat entry {};
  if (hostfs::LinkStat(path, entry) != 0) return errno;
  if (S_ISLNK(entry.st_mode)) return EACCES;
  bool directory = S_ISDIR(st.st_mode);
  if (!directory) {
    mode_t mode = st.st_mode & 07777;
    // Setting read-only takes all three write bits, 0664 to 0444; clearing it gives back the
    // owner's alone, 0444 to 0644.
    mode_t wanted = (attributes & kReadOnly) ? mode & ~mode_t{0222} : mode | S_IWUSR;
    if (wanted != mode && hostfs::ChangeMode(path, wanted) != 0) return errno;
  }
  uint8_t record = static_cast<uint8_t>(attributes | (directory ? kDirectory : 0));
  return WriteRecord(path, record);
}

int MarkArchived(int fd) {
  std::optional<uint8_t> record = ReadRecord(fd).record;
  // Without a record DosAttributesOf already shows a file as archive, so only a record with the
  // bit clear is rewritten: 0x02 becomes 0x22.
  if (!record || (*record & kArchive)) return 0;
  return WriteRecord(fd, static_cast<uint8_t>(*record | kArchive));
}

bool SupportsDosAttributeRecord(const std::string& path) {
  char probe;
  // Size 0 asks for the length only, so nothing is stored in `probe`. An attribute that is merely
  // absent fails with ENODATA, which still counts as support.
  if (::getxattr(path.c_str(), kRecordName, &probe, 0) >= 0) return true;
  return !NoRecordSupport(errno);
}

}  // namespace pc::hostfs
