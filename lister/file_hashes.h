// SPDX-License-Identifier: MIT
// The hashes --hash adds to a record: SHA-1 of the whole file, SHA-1 of the program's load image
// and the CRC-32 of the whole file (the one collectors' DAT files give: zlib's, the ZIP one), in
// lower-case hexadecimal. SHA-1 comes from OpenSSL's libcrypto, the CRC from zlib.
//
// The load image of a plain MZ program (kind plain) is the bytes from the end of the header to the
// size the header declares; that of an LZEXE or EXEPACK program is the image that undoing its
// packing gives (the format library's unpackers), so that a packed copy and its original match.
// The hash is empty for every other kind, for a packed program that does not unpack, and for a
// program whose header declares no size or more bytes than the file holds.
#pragma once

#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "formats/identity.h"
#include "formats/mz_header.h"

namespace pakscan {

struct FileHashes {
  std::string sha1;        // 40 hex digits
  std::string image_sha1;  // 40 hex digits, or empty
  std::string crc32;       // 8 hex digits
};

// The hashes of bytes that come in order from the file's start: a host file read in chunks, or
// an archive member as it is read (lister/member_bytes.h).
class HashStream {
 public:
  HashStream();

  void Update(std::span<const uint8_t> bytes);
  // The hashes of the bytes so far, of a file of `kind`. Gives 0, or ENOMEM when libcrypto could
  // not set up a digest.
  int Finish(formats::Kind kind, FileHashes& hashes);

 private:
  struct DigestFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
  };
  using Digest = std::unique_ptr<EVP_MD_CTX, DigestFree>;

  // The part of `bytes`, at file offset `at`, inside the load image to the image's digest; the
  // part inside the declared size to the kept program.
  void FeedImage(std::span<const uint8_t> bytes, uint64_t at);
  // The digest of the image that unpacking the kept program gives, when it unpacks.
  std::string UnpackedImageSha1(formats::Kind kind) const;

  Digest file_;
  Digest image_;
  unsigned long crc_;
  uint64_t at_ = 0;  // the bytes so far
  std::array<uint8_t, sizeof(formats::MzHeader)> header_{};
  bool header_read_ = false;
  std::optional<std::pair<uint64_t, uint64_t>> range_;  // the load image's [first, second)
  // The file up to its declared size, when that is small enough to be a packed program.
  bool keep_program_ = false;
  std::vector<uint8_t> program_;
};

// Reads the open regular file from its start and hashes it as a file of `kind`. Gives 0, or the
// errno of a failed read.
int HashFile(int fd, formats::Kind kind, FileHashes& hashes);

}  // namespace pakscan
