// SPDX-License-Identifier: MIT
// The working directory of a benchmark: made fresh under the system's temporary directory, and
// removed with everything in it when the object goes, or, when asked, kept and named on standard
// output so that the generated files can be looked at.
#pragma once

#include <filesystem>
#include <string_view>

namespace testsupport {

class BenchDir {
 public:
  // `name` starts the directory's name; throws std::runtime_error when none can be made.
  BenchDir(std::string_view name, bool keep);
  ~BenchDir();
  BenchDir(const BenchDir&) = delete;
  BenchDir& operator=(const BenchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  bool keep_;
};

}  // namespace testsupport
