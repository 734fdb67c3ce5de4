// File access with POSIX calls: write to a unique temporary name, then rename.
#include "file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace lzformat {
namespace {

constexpr mode_t kNewFileMode = 0644;

// Reads errno, so on a failure path it has to run before close or unlink, either of which may
// overwrite the value.
std::string Describe(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path) {
  std::error_code ec;
  // The error_code overload makes a missing path return false instead of throwing. A directory or
  // a device ends here as well.
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return data;
}

std::string ReplaceFile(const std::filesystem::path& path, std::span<const uint8_t> data,
                        const WrittenCheck& check) {
  // The temporary file must share the target's directory, since rename cannot cross file systems.
  // A bare file name has no parent path, hence ".".
  const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : ".";
  std::string temp = (dir / ".lzexe-XXXXXX").string();
  const int fd = mkstemp(temp.data());
  if (fd < 0) return Describe("cannot create a temporary file in " + dir.string());

  struct stat st {};
  // mkstemp creates its file for the owner alone, so the mode has to be set explicitly, for a new
  // target too.
  const mode_t mode = stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : kNewFileMode;
  size_t done = 0;
  // write may take fewer bytes than asked for, so the loop resumes at `done`; a call interrupted
  // by a signal is simply repeated.
  while (done < data.size()) {
    const ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const std::string error = Describe("cannot write " + temp);
      close(fd);
      unlink(temp.c_str());
      return error;
    }
    done += static_cast<size_t>(n);
  }
  const bool chmod_ok = fchmod(fd, mode) == 0;
  // close stands first in the condition so that the descriptor is released even when fchmod
  // failed. Its own result matters because a delayed write error can surface there.
  if (close(fd) != 0 || !chmod_ok) {
    const std::string error = Describe("cannot finish " + temp);
    unlink(temp.c_str());
    return error;
  }
  if (check && !check(temp)) {
    unlink(temp.c_str());
    return "the written file failed its check";
  }
  if (rename(temp.c_str(), path.c_str()) != 0) {
    const std::string error = Describe("cannot rename " + temp + " to " + path.string());
    unlink(temp.c_str());
    return error;
  }
  return {};
}

}  // namespace lzformat
