// Whole-file reading and replace-on-success writing for the command-line tools.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lzformat {

// The contents of a regular file, or nothing when it is missing or unreadable.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path);

// Writes `data` to a temporary file next to `path` and renames it onto `path`, so that `path`
// is either complete or untouched. An existing file's permission bits are kept. Returns an
// error text, empty on success.
std::string ReplaceFile(const std::filesystem::path& path, std::span<const uint8_t> data);

}  // namespace lzformat
