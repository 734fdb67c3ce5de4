// Helpers for the tool tests: files, EXE parsing, running a tool binary, splitting rows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace toolstest {

using Bytes = std::vector<uint8_t>;

Bytes ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const Bytes& data);
std::string ReadText(const std::filesystem::path& path);

// The names in a directory, sorted.
std::vector<std::string> ListDir(const std::filesystem::path& dir);

// What the DOS loader takes from an EXE file.
struct LoadedExe {
  Bytes image;                   // padded with zeros to whole paragraphs
  std::vector<uint32_t> fixups;  // linear image offsets of the relocated words, sorted
  uint16_t cs = 0, ip = 0, ss = 0, sp = 0;
  uint16_t min_alloc = 0, max_alloc = 0;
};
LoadedExe LoadExe(const Bytes& file);

struct ToolRun {
  int exit_code = -1;
  std::string output;  // standard output
};
// Runs `binary` with `args` in the directory `cwd`.
ToolRun RunTool(const std::string& binary, const std::vector<std::string>& args,
                const std::filesystem::path& cwd);

// Splits a row at runs of blanks, as the front end reads a screen row.
std::vector<std::string> Tokens(const std::string& row);
// Screen columns a UTF-8 row takes (one per character).
size_t Columns(const std::string& row);
std::vector<std::string> Lines(const std::string& text);

}  // namespace toolstest
