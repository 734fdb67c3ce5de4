#include "lister/file_kind.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

#include "lister/packing.h"
#include "tools/common/exe_header.h"
#include "tools/common/exepack_format.h"

namespace pakscan {

namespace {

constexpr std::string_view kVersion090 = "0.90";
constexpr std::string_view kVersion091 = "0.91";
constexpr std::string_view kVersionUnknown = "unknown";

// pread until `buffer` is full or the file ends; the bytes read, or -1 with errno set.
ssize_t ReadAt(int fd, std::span<uint8_t> buffer, off_t at) {
  size_t done = 0;
  while (done < buffer.size()) {
    ssize_t n =
        pread(fd, buffer.data() + done, buffer.size() - done, at + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

// What the start of a file tells: the verdict, and where EXEPACK's signature must lie for the file
// to be EXEPACK's instead.
struct StartVerdict {
  FileVerdict verdict;
  std::optional<uint32_t> exepack_signature_at;
};

StartVerdict ClassifyStart(std::span<const uint8_t> start) {
  tools::ExeHeader header{};
  std::memcpy(&header, start.data(), std::min(start.size(), sizeof header));
  if (start.size() < sizeof header.signature || !tools::HasExeSignature(header)) {
    return {{FileKind::kNotMz, {}}, std::nullopt};
  }
  switch (TestHeader(start)) {
    case Packing::kVersion091:
      return {{FileKind::kLzexe, kVersion091}, std::nullopt};
    case Packing::kVersion090:
      return {{FileKind::kLzexe, kVersion090}, std::nullopt};
    case Packing::kOtherLz:
      return {{FileKind::kLzexe, kVersionUnknown}, std::nullopt};
    case Packing::kNotPacked:
    case Packing::kNoResult:
      break;
  }
  std::optional<tools::ExepackVarsPlace> place = tools::FindExepackVars(header);
  return {{FileKind::kPlain, {}}, place ? std::optional(place->signature_at) : std::nullopt};
}

}  // namespace

std::string_view KindName(FileKind kind) {
  switch (kind) {
    case FileKind::kLzexe:
      return "lzexe";
    case FileKind::kExepack:
      return "exepack";
    case FileKind::kPlain:
      return "plain";
    case FileKind::kNotMz:
      break;
  }
  return "not-mz";
}

int ClassifyFile(int fd, FileVerdict& verdict) {
  std::array<uint8_t, kHeaderTestBytes> start{};
  ssize_t count = ReadAt(fd, start, 0);
  if (count < 0) return errno;
  StartVerdict told = ClassifyStart(std::span(start).first(static_cast<size_t>(count)));
  verdict = told.verdict;
  if (!told.exepack_signature_at) return 0;
  std::array<uint8_t, tools::kExepackSignature.size()> signature{};
  ssize_t got = ReadAt(fd, signature, *told.exepack_signature_at);
  if (got < 0) return errno;
  if (static_cast<size_t>(got) == signature.size() &&
      std::memcmp(signature.data(), tools::kExepackSignature.data(), signature.size()) == 0) {
    verdict = {FileKind::kExepack, {}};
  }
  return 0;
}

}  // namespace pakscan
