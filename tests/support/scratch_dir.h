// SPDX-License-Identifier: MIT
// A scratch directory for tests that touch files: made fresh and empty under the system's
// temporary directory, removed with everything in it when the object goes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

class ScratchDir {
 public:
  // Throws std::runtime_error when no directory can be made. `name` starts the directory's name.
  explicit ScratchDir(std::string_view name = "packdesk-test");
  // Removes the directory, entries without the owner's permissions included; a symbolic link is
  // removed, never what it names. A kept directory stays, named on standard output.
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // The directory's full path, its symbolic links resolved.
  const std::filesystem::path& path() const { return path_; }
  // A name below the directory ("SUB/FILE.EXE") as a full path.
  std::string File(const std::string& name) const { return (path_ / name).string(); }

  // Writes a file below the directory, making its directories.
  void Write(const std::string& name, const std::string& bytes) const;
  void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) const;
  std::string Read(const std::string& name) const;
  std::vector<uint8_t> ReadBytes(const std::string& name) const;
  // Whether there is an entry of that name; a symbolic link counts even when what it names is not
  // there.
  bool Exists(const std::string& name) const;
  // Copies a host file in under `name`.
  void CopyIn(const std::filesystem::path& from, const std::string& name) const;
  // The names of the directory's entries, sorted.
  std::vector<std::string> Names() const;

  // Keeps the directory, so that what a run left in it can be looked at.
  void Keep() { keep_ = true; }

 private:
  std::filesystem::path path_;
  bool keep_ = false;
};

// Makes `dir` the current directory for the lifetime of the object.
class InDirectory {
 public:
  explicit InDirectory(const std::filesystem::path& dir);
  ~InDirectory();
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

}  // namespace testsupport
