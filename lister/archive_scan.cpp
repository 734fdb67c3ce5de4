// SPDX-License-Identifier: MIT
#include "lister/archive_scan.h"

#include <archive.h>
#include <archive_entry.h>

#include <array>
#include <memory>

#include "formats/identify.h"
#include "lister/archive_names.h"
#include "lister/member_bytes.h"

namespace pakscan {

namespace {

// Bytes of an archive read at once.
constexpr size_t kBlockBytes = 64 * 1024;
constexpr char kUnknownFailure[] = "the archive could not be read";
constexpr char kNoMemory[] = "out of memory";
// 7z keeps its directory at its end and is read by seeking back to its start, which an archive
// read as another archive's member, a stream, cannot do.
constexpr char kInner7z[] = "a 7z archive inside another archive is not read";

struct ArchiveFree {
  void operator()(struct archive* a) const { archive_read_free(a); }
};
using Reader = std::unique_ptr<struct archive, ArchiveFree>;

Reader NewReader() {
  Reader reader(archive_read_new());
  if (reader != nullptr) {
    archive_read_support_format_all(reader.get());
    archive_read_support_filter_all(reader.get());
  }
  return reader;
}

std::string_view Reason(struct archive* a) {
  const char* reason = archive_error_string(a);
  return reason != nullptr ? reason : kUnknownFailure;
}

// An inner archive's bytes: the outer archive's member at hand, as libarchive reads it.
struct InnerSource {
  struct archive* outer;
  std::array<uint8_t, kBlockBytes> block{};
};

la_ssize_t ReadInner(struct archive* inner, void* data, const void** buffer) {
  auto* source = static_cast<InnerSource*>(data);
  const la_ssize_t got =
      archive_read_data(source->outer, source->block.data(), source->block.size());
  if (got < 0)
    archive_set_error(inner, archive_errno(source->outer), "%s", Reason(source->outer).data());
  *buffer = source->block.data();
  return got;
}

class Walk {
 public:
  Walk(ArchiveVisitor& visitor, bool hashes) : visitor_(visitor), hashes_(hashes) {}

  // Reads the members of the open archive `a`, `depth` archives deep.
  void Members(struct archive* a, int depth);

 private:
  void Program(struct archive* a, struct archive_entry* entry);
  void Inner(struct archive* outer, int depth);

  ArchiveVisitor& visitor_;
  bool hashes_;
  std::vector<std::string> members_;
  bool lost_ = false;  // a member's failure left the archive unreadable, its own and the outer
};

void Walk::Members(struct archive* a, int depth) {
  while (!visitor_.Stopped() && !lost_) {
    struct archive_entry* entry = nullptr;
    const int status = archive_read_next_header(a, &entry);
    if (status == ARCHIVE_EOF) return;
    if (status < ARCHIVE_WARN) {
      // A damaged header: where the members end is no longer known.
      return visitor_.MemberFailed(members_, Reason(a));
    }
    if (depth > 1 && archive_format(a) == ARCHIVE_FORMAT_7ZIP) {
      return visitor_.MemberFailed(members_, kInner7z);
    }
    if (archive_entry_filetype(entry) != AE_IFREG) continue;
    const char* name = archive_entry_pathname(entry);
    members_.emplace_back(name != nullptr ? name : "");
    if (HasArchiveSuffix(members_.back()) && depth < kMaxArchiveDepth) {
      Inner(a, depth + 1);
    } else if (HasExeSuffix(members_.back())) {
      Program(a, entry);
    }
    members_.pop_back();
  }
}

void Walk::Program(struct archive* a, struct archive_entry* entry) {
  const bool size_known = archive_entry_size_is_set(entry) != 0;
  const auto size = static_cast<uint64_t>(size_known ? archive_entry_size(entry) : 0);
  HashStream stream;
  MemberBytes bytes(a, size, size_known, hashes_ ? &stream : nullptr);
  const formats::Identity identity = formats::Identify(bytes);
  FileHashes hashes;
  if (hashes_) {
    bytes.ReadToEnd();
    if (stream.Finish(identity.kind, hashes) != 0)
      return visitor_.MemberFailed(members_, kNoMemory);
  }
  if (bytes.failure().empty()) return visitor_.Member(members_, identity, bytes.size(), hashes);
  lost_ = bytes.archive_lost();
  visitor_.MemberFailed(members_, bytes.failure());
}

void Walk::Inner(struct archive* outer, int depth) {
  InnerSource source{outer};
  Reader inner = NewReader();
  if (inner == nullptr) return visitor_.MemberFailed(members_, kUnknownFailure);
  if (archive_read_open(inner.get(), &source, nullptr, ReadInner, nullptr) != ARCHIVE_OK) {
    return visitor_.MemberFailed(members_, Reason(inner.get()));
  }
  Members(inner.get(), depth);
}

}  // namespace

void ScanArchive(int fd, ArchiveVisitor& visitor, bool hashes) {
  Reader reader = NewReader();
  if (reader == nullptr) return visitor.MemberFailed({}, kUnknownFailure);
  if (archive_read_open_fd(reader.get(), fd, kBlockBytes) != ARCHIVE_OK) {
    return visitor.MemberFailed({}, Reason(reader.get()));
  }
  Walk(visitor, hashes).Members(reader.get(), 1);
}

}  // namespace pakscan
