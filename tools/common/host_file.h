// Whole-file reads and writes for the host-side DOS tools. A tool writes its result to a
// temporary file beside the target first and only then gives it the target's name, so that a
// failure never leaves a half-written program behind.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace tools {

using Bytes = std::vector<uint8_t>;

// The contents of a regular file, or nothing when it cannot be read.
inline std::optional<Bytes> ReadHostFile(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  Bytes data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return data;
}

// Writes `data` to a new file in the directory of `target`; gives its path, or an empty path.
inline std::filesystem::path WriteTempBeside(const std::filesystem::path& target,
                                             const Bytes& data) {
  std::filesystem::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  std::string pattern = (dir / ".dostool.XXXXXX").string();
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return {};
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const mode_t mask = umask(0);
  umask(mask);
  const bool ok = done == data.size() && fchmod(fd, 0666 & ~mask) == 0 && fsync(fd) == 0;
  if (close(fd) != 0 || !ok) {
    unlink(pattern.c_str());
    return {};
  }
  return pattern;
}

// Gives the file `from` the name `to`, unless a file `to` already exists.
inline bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (link(from.c_str(), to.c_str()) == 0) return unlink(from.c_str()) == 0;
  if (errno == EEXIST) return false;
  // File systems without hard links: check, then rename (not atomic, but never replaces).
  std::error_code ec;
  if (std::filesystem::exists(to, ec) || ec) return false;
  return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace tools
