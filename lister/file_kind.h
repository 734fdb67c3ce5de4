// What a file found on the host is: compressed by LZEXE, packed by EXEPACK, another EXE program,
// or no EXE program at all. The LZEXE part is the listing's own header test.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace pakscan {

enum class FileKind : uint8_t {
  kLzexe,    // the LZEXE signature, any version
  kExepack,  // EXEPACK's variables block where the header's entry point says
  kPlain,    // any other EXE program ("MZ" or "ZM")
  kNotMz,    // no EXE signature
};

struct FileVerdict {
  FileKind kind = FileKind::kNotMz;
  std::string_view version;  // "0.90", "0.91" or "unknown" for kLzexe; empty for the others
};

// The kind's name in a record: "lzexe", "exepack", "plain", "not-mz".
std::string_view KindName(FileKind kind);

// Whether LZEXE compressed the file: what the filter /C keeps and /U drops.
inline bool IsLzexeCompressed(const FileVerdict& verdict) {
  return verdict.kind == FileKind::kLzexe;
}

// Classifies an open regular file from its first bytes, reading two more where EXEPACK's
// signature would lie when the header may be EXEPACK's. Gives 0, or the errno of a failed read.
int ClassifyFile(int fd, FileVerdict& verdict);

}  // namespace pakscan
