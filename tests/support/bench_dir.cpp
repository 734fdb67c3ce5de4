// SPDX-License-Identifier: MIT
#include "tests/support/bench_dir.h"

#include <stdlib.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <system_error>

namespace testsupport {

BenchDir::BenchDir(std::string_view name, bool keep) : keep_(keep) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / (std::string(name) + ".XXXXXX")).string();
  // mkdtemp replaces the X's in place, so afterwards the pattern itself holds the path of the new
  // directory.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp " + pattern);
  path_ = pattern;
}

BenchDir::~BenchDir() {
  if (keep_) {
    std::printf("files kept in %s\n", path_.c_str());
    return;
  }
  // With an error code, a failed removal is not thrown out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace testsupport
