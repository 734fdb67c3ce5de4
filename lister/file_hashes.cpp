// SPDX-License-Identifier: MIT
#include "lister/file_hashes.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "dosname/hex.h"
#include "formats/exepack_unpack.h"
#include "formats/format_error.h"
#include "formats/lzexe_unpack.h"

namespace pakscan {

namespace {

// Bytes read at once.
constexpr size_t kChunkBytes = 64 * 1024;
// The largest declared size of a program that is kept to be unpacked: an LZEXE or EXEPACK
// program's image is at most 1 MiB, and its packed form no larger than twice that.
constexpr uint64_t kMaxPackedProgramBytes = 2 * formats::kMaxImageBytes;

std::string Hex(std::span<const uint8_t> bytes) {
  std::string hex;
  for (const uint8_t byte : bytes) {
    hex += dosname::HexDigit(byte >> 4, dosname::HexCase::kSmall);
    hex += dosname::HexDigit(byte & 0xF, dosname::HexCase::kSmall);
  }
  return hex;
}

std::string Finished(EVP_MD_CTX* digest) {
  std::array<uint8_t, EVP_MAX_MD_SIZE> value{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(digest, value.data(), &length) != 1) return {};
  return Hex(std::span(value).first(length));
}

// The SHA-1 of bytes held whole.
std::string Sha1Of(std::span<const uint8_t> bytes) {
  std::array<uint8_t, EVP_MAX_MD_SIZE> value{};
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), value.data(), &length, EVP_sha1(), nullptr) != 1) {
    return {};
  }
  return Hex(std::span(value).first(length));
}

// The load image that undoing a packing of `kind` gives, if the program unpacks.
std::optional<std::vector<uint8_t>> UnpackedImage(formats::Kind kind,
                                                  const std::vector<uint8_t>& program) {
  if (kind == formats::Kind::kExepack) {
    formats::ExepackResult result = formats::UnpackExepack(program);
    if (result.failure != formats::ExepackFailure::kNone) return std::nullopt;
    return std::move(result.unpacked.program.image);
  }
  if (kind == formats::Kind::kLzexe) {
    try {
      // A tag written over by a self-extractor leaves 0.91's layout, which identified the kind.
      return std::move(formats::DecompressExe(program, formats::LzVersion::k091).exe.image);
    } catch (const formats::FormatError&) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

HashStream::HashStream()
    : file_(EVP_MD_CTX_new()), image_(EVP_MD_CTX_new()), crc_(crc32_z(0, nullptr, 0)) {
  for (Digest* digest : {&file_, &image_}) {
    if (*digest != nullptr && EVP_DigestInit_ex(digest->get(), EVP_sha1(), nullptr) != 1) {
      digest->reset();
    }
  }
}

void HashStream::Update(std::span<const uint8_t> bytes) {
  if (file_ != nullptr) EVP_DigestUpdate(file_.get(), bytes.data(), bytes.size());
  crc_ = crc32_z(crc_, bytes.data(), bytes.size());
  if (header_read_) {
    FeedImage(bytes, at_);
  } else {
    // The range is known once the header is: till then its bytes are kept.
    const size_t into_header = std::min<uint64_t>(bytes.size(), header_.size() - at_);
    std::memcpy(header_.data() + at_, bytes.data(), into_header);
    if (at_ + into_header == header_.size()) {
      header_read_ = true;
      const formats::MzHeader header = formats::ReadMzHeader(header_);
      const std::optional<uint32_t> end = formats::DeclaredSize(header);
      const uint64_t first = formats::ImageStart(header);
      if (end && first <= *end) range_.emplace(first, *end);
      keep_program_ = range_ && *end <= kMaxPackedProgramBytes;
      if (keep_program_) program_.reserve(*end);
      FeedImage(header_, 0);
      FeedImage(bytes.subspan(into_header), header_.size());
    }
  }
  at_ += bytes.size();
}

void HashStream::FeedImage(std::span<const uint8_t> bytes, uint64_t at) {
  if (!range_ || image_ == nullptr) return;
  const uint64_t from = std::clamp(range_->first, at, at + bytes.size());
  const uint64_t to = std::clamp(range_->second, at, at + bytes.size());
  EVP_DigestUpdate(image_.get(), bytes.data() + (from - at), to - from);
  if (keep_program_) {
    program_.insert(program_.end(), bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(to - at));
  }
}

std::string HashStream::UnpackedImageSha1(formats::Kind kind) const {
  if (!keep_program_ || program_.size() != range_->second) return {};
  const std::optional<std::vector<uint8_t>> image = UnpackedImage(kind, program_);
  return image ? Sha1Of(*image) : std::string();
}

int HashStream::Finish(formats::Kind kind, FileHashes& hashes) {
  hashes = {};
  if (file_ == nullptr || image_ == nullptr) return ENOMEM;
  hashes.sha1 = Finished(file_.get());
  // The whole image must be there: a file cut short has none.
  if (kind == formats::Kind::kPlain && range_ && range_->second <= at_) {
    hashes.image_sha1 = Finished(image_.get());
  } else {
    hashes.image_sha1 = UnpackedImageSha1(kind);
  }
  const std::array<uint8_t, 4> crc_bytes = {
      static_cast<uint8_t>(crc_ >> 24), static_cast<uint8_t>(crc_ >> 16),
      static_cast<uint8_t>(crc_ >> 8), static_cast<uint8_t>(crc_)};
  hashes.crc32 = Hex(crc_bytes);
  return 0;
}

int HashFile(int fd, formats::Kind kind, FileHashes& hashes) {
  HashStream stream;
  std::vector<uint8_t> chunk(kChunkBytes);
  for (uint64_t at = 0;;) {
    const ssize_t got = pread(fd, chunk.data(), chunk.size(), static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) break;
    stream.Update(std::span(chunk).first(static_cast<size_t>(got)));
    at += static_cast<size_t>(got);
  }
  return stream.Finish(kind, hashes);
}

}  // namespace pakscan
