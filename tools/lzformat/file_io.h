// Whole-file reading and replace-on-success writing for the command-line tools.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lzformat {

// The contents of a regular file, or nothing when it is missing or unreadable.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path);

// Looks at the finished temporary file before it takes the target's name; false leaves the
// target untouched.
using WrittenCheck = std::function<bool(const std::filesystem::path& written)>;

// Writes `data` to a temporary file next to `path` and renames it onto `path`, so that `path`
// is either complete or untouched. An existing file's permission bits are kept. `check`, when
// given, must accept the temporary file first. Returns an error text, empty on success.
std::string ReplaceFile(const std::filesystem::path& path, std::span<const uint8_t> data,
                        const WrittenCheck& check = {});

}  // namespace lzformat
