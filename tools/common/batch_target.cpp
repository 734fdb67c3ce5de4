// SPDX-License-Identifier: MIT
#include "tools/common/batch_target.h"

namespace tools {

// Tests a target before its result is written, and writes the result later. Both steps take the
// path from ResultPath, so the name tested is the name written. For a directory only that name
// matters; in place, the links to the file decide.
TargetRefusal RefusedTarget(const BatchTarget& target, const std::filesystem::path& file,
                            const SourceFile& source) {
  if (target.place == BatchPlace::kOutputDir) {
    return NameTaken(ResultPath(target, file)) ? TargetRefusal::kNameTaken : TargetRefusal::kNone;
  }
  if (IsSymbolicLink(file)) return TargetRefusal::kSymbolicLink;
  if (source.links() > 1) return TargetRefusal::kHardLinks;
  return TargetRefusal::kNone;
}

// Only the last component is kept: `a/X.EXE` and `b/X.EXE` both map to `dir/X.EXE`.
std::filesystem::path ResultPath(const BatchTarget& target, const std::filesystem::path& file) {
  return target.place == BatchPlace::kOutputDir ? target.dir / file.filename() : file;
}

FileStatus PlaceResult(const BatchTarget& target, const std::filesystem::path& file,
                       std::span<const uint8_t> data, const FileMetadata& from) {
  const std::filesystem::path result = ResultPath(target, file);
  return target.place == BatchPlace::kOutputDir ? WriteNewFile(result, data, from)
                                                : ReplaceFile(result, data, from);
}

}  // namespace tools
