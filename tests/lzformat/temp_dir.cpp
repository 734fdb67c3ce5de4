// Scratch directories for the file tests.
#include "temp_dir.h"

#include <stdlib.h>

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace lztest {

// Makes a uniquely named directory, reads, writes and lists files in it by relative name, and
// deletes it on destruction; a second guard switches the current directory and switches back when
// it goes.
TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "lzformat.XXXXXX").string();
  // mkdtemp overwrites the X's in place, so pattern holds the real name only after this call.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::Write(const std::string& name, const std::vector<uint8_t>& data) const {
  std::filesystem::create_directories((path_ / name).parent_path());
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

std::vector<uint8_t> TempDir::Read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

std::vector<std::string> TempDir::List() const {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(path_))
    names.push_back(e.path().filename().string());
  // directory_iterator gives no fixed order, so sorting makes the lists comparable.
  std::sort(names.begin(), names.end());
  return names;
}

InDirectory::InDirectory(const std::filesystem::path& dir)
    : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(dir);
}

InDirectory::~InDirectory() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

}  // namespace lztest
