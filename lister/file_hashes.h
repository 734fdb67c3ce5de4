// SPDX-License-Identifier: MIT
// The hashes --hash adds to a record: SHA-1 of the whole file, SHA-1 of the program's load image
// and the CRC-32 of the whole file (the one collectors' DAT files give: zlib's, the ZIP one), in
// lower-case hexadecimal. SHA-1 comes from OpenSSL's libcrypto, the CRC from zlib.
//
// The load image is that of a plain MZ program (kind plain): the bytes from the end of the
// header to the size the header declares. The hash is empty for every other kind, packed ones
// included (their image is known only once unpacked, and the unpackers live with the tools), and
// for a plain program whose header declares no size or more bytes than the file holds.
#pragma once

#include <cstdint>
#include <string>

#include "formats/identity.h"

namespace pakscan {

struct FileHashes {
  std::string sha1;        // 40 hex digits
  std::string image_sha1;  // 40 hex digits, or empty
  std::string crc32;       // 8 hex digits
};

// Reads the open regular file of `size` bytes from its start, identified as `identity`. Gives 0,
// or the errno of a failed read.
int HashFile(int fd, uint64_t size, const formats::Identity& identity, FileHashes& hashes);

}  // namespace pakscan
