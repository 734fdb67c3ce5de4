// SPDX-License-Identifier: MIT
#include "lister/file_hashes.h"

#include <openssl/evp.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "formats/mz_header.h"

namespace pakscan {

namespace {

// Bytes read at once.
constexpr size_t kChunkBytes = 64 * 1024;
constexpr char kHexDigits[] = "0123456789abcdef";

struct DigestFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using Digest = std::unique_ptr<EVP_MD_CTX, DigestFree>;

Digest NewSha1() {
  Digest digest(EVP_MD_CTX_new());
  if (digest != nullptr && EVP_DigestInit_ex(digest.get(), EVP_sha1(), nullptr) != 1) {
    digest.reset();
  }
  return digest;
}

std::string Hex(std::span<const uint8_t> bytes) {
  std::string hex;
  for (const uint8_t byte : bytes) {
    hex += kHexDigits[byte >> 4];
    hex += kHexDigits[byte & 0xF];
  }
  return hex;
}

std::string Finish(EVP_MD_CTX* digest) {
  std::array<uint8_t, EVP_MAX_MD_SIZE> value{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(digest, value.data(), &length) != 1) return {};
  return Hex(std::span(value).first(length));
}

// The file offsets [first, second) of a plain program's load image, if the file holds it whole.
std::optional<std::pair<uint64_t, uint64_t>> ImageRange(int fd, uint64_t size) {
  std::array<uint8_t, sizeof(formats::MzHeader)> start{};
  if (pread(fd, start.data(), start.size(), 0) != static_cast<ssize_t>(start.size())) {
    return std::nullopt;
  }
  const formats::MzHeader header = formats::ReadMzHeader(start);
  const std::optional<uint32_t> end = formats::DeclaredSize(header);
  const uint64_t first = formats::ImageStart(header);
  if (!end || *end > size || first > *end) return std::nullopt;
  return std::pair<uint64_t, uint64_t>(first, *end);
}

}  // namespace

int HashFile(int fd, uint64_t size, const formats::Identity& identity, FileHashes& hashes) {
  hashes = {};
  Digest file = NewSha1();
  Digest image;
  std::optional<std::pair<uint64_t, uint64_t>> range;
  if (identity.kind == formats::Kind::kPlain) range = ImageRange(fd, size);
  if (range) image = NewSha1();
  if (file == nullptr || (range && image == nullptr)) return ENOMEM;
  uLong crc = crc32_z(0, nullptr, 0);
  std::vector<uint8_t> chunk(kChunkBytes);
  for (uint64_t at = 0;;) {
    const ssize_t got = pread(fd, chunk.data(), chunk.size(), static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) break;
    const auto count = static_cast<size_t>(got);
    EVP_DigestUpdate(file.get(), chunk.data(), count);
    crc = crc32_z(crc, chunk.data(), count);
    if (range) {
      const uint64_t from = std::clamp(range->first, at, at + count);
      const uint64_t to = std::clamp(range->second, at, at + count);
      EVP_DigestUpdate(image.get(), chunk.data() + (from - at), to - from);
    }
    at += count;
  }
  hashes.sha1 = Finish(file.get());
  if (range) hashes.image_sha1 = Finish(image.get());
  const std::array<uint8_t, 4> crc_bytes = {
      static_cast<uint8_t>(crc >> 24), static_cast<uint8_t>(crc >> 16),
      static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)};
  hashes.crc32 = Hex(crc_bytes);
  return 0;
}

}  // namespace pakscan
