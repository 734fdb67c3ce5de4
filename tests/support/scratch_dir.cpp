// SPDX-License-Identifier: MIT
#include "tests/support/scratch_dir.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace testsupport {

namespace fs = std::filesystem;

namespace {

// Gives the owner every permission on `dir` and on the directories below it, so that a test
// that took some away leaves nothing behind. Symbolic links are not followed.
void GrantOwner(const fs::path& dir) {
  std::error_code ignored;
  // Comes before the listing, since a directory can't be listed or descended into without its
  // owner's read and search permissions.
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ignored);
  // With an error code passed in, a failure to open or advance yields the end iterator, so the
  // walk stops instead of throwing.
  for (fs::directory_iterator entry(dir, ignored), end; entry != end; entry.increment(ignored)) {
    // is_directory follows links, so the is_symlink test is what keeps the walk from changing
    // permissions outside the scratch directory.
    if (entry->is_directory(ignored) && !entry->is_symlink(ignored)) GrantOwner(entry->path());
  }
}

}  // namespace

ScratchDir::ScratchDir(std::string_view name) {
  // mkdtemp replaces the six closing X's in place, so the pattern has to be a writable string that
  // ends in them.
  std::string pattern = (fs::temp_directory_path() / (std::string(name) + ".XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp " + pattern);
  path_ = fs::canonical(pattern);
}

ScratchDir::~ScratchDir() {
  if (keep_) {
    std::printf("files kept in %s\n", path_.c_str());
    return;
  }
  GrantOwner(path_);
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void ScratchDir::Write(const std::string& name, const std::string& bytes) const {
  const fs::path file = path_ / name;
  fs::create_directories(file.parent_path());
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // a caller goes on to read it.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

void ScratchDir::WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) const {
  Write(name, std::string(bytes.begin(), bytes.end()));
}

std::string ScratchDir::Read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  std::stringstream text;
  // An empty file and one that can't be opened both insert nothing, so either comes back as an
  // empty string.
  text << in.rdbuf();
  return text.str();
}

std::vector<uint8_t> ScratchDir::ReadBytes(const std::string& name) const {
  const std::string bytes = Read(name);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

bool ScratchDir::Exists(const std::string& name) const {
  return fs::exists(fs::symlink_status(path_ / name));
}

void ScratchDir::CopyIn(const fs::path& from, const std::string& name) const {
  fs::copy_file(from, path_ / name, fs::copy_options::overwrite_existing);
}

std::vector<std::string> ScratchDir::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator promises no order; sorting lets tests compare the list with a literal.
  std::sort(names.begin(), names.end());
  return names;
}

InDirectory::InDirectory(const fs::path& dir) : previous_(fs::current_path()) {
  fs::current_path(dir);
}

InDirectory::~InDirectory() {
  std::error_code ignored;
  fs::current_path(previous_, ignored);
}

}  // namespace testsupport
