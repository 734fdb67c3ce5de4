// SPDX-License-Identifier: MIT
// Where a tool's batch mode (UNLZEXE and UPACKEXE with --output-dir or --in-place) puts what it
// makes of each file given by host path: into a directory, under the file's own name, never in
// the place of anything there; or in the file's place, through a temporary file and a rename
// (host_file.h), with the file's metadata either way (file_metadata.h). Each file is made whole
// or not at all, on its own: a file done stays done whatever happens to the next.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "tools/common/file_metadata.h"
#include "tools/common/file_result.h"
#include "tools/common/host_file.h"

namespace tools {

enum class BatchPlace : uint8_t { kOutputDir, kInPlace };

struct BatchTarget {
  BatchPlace place = BatchPlace::kOutputDir;
  std::filesystem::path dir;  // for kOutputDir
};

// Why a result is not to be written for a file, known before the file is read.
enum class TargetRefusal : uint8_t {
  kNone,
  kNameTaken,     // kOutputDir: the directory has an entry of the file's name
  kSymbolicLink,  // kInPlace: the name is a symbolic link, which a rename would replace
  kHardLinks,     // kInPlace: the file has other names, which would keep the old contents
};

TargetRefusal RefusedTarget(const BatchTarget& target, const std::filesystem::path& file,
                            const SourceFile& source);

// The file that the result of `file` becomes.
std::filesystem::path ResultPath(const BatchTarget& target, const std::filesystem::path& file);

// Writes `data` as the result of `file`, with the metadata `from`: a new file in the directory
// (refused when the name was taken meanwhile), or the file's replacement.
FileStatus PlaceResult(const BatchTarget& target, const std::filesystem::path& file,
                       std::span<const uint8_t> data, const FileMetadata& from);

}  // namespace tools
