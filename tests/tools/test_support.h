// SPDX-License-Identifier: MIT
// Helpers for the tool tests: files, EXE parsing, running a tool binary, splitting rows.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tools::test {

using Bytes = std::vector<uint8_t>;

// The four tools of the build, as programs.
inline const std::string kLzexe = LZEXE_BIN;
inline const std::string kUnlzexe = UNLZEXE_BIN;
inline const std::string kUpackexe = UPACKEXE_BIN;
inline const std::string kComtoexe = COMTOEXE_BIN;

Bytes ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const Bytes& data);
std::string ReadText(const std::filesystem::path& path);

// The names in a directory, sorted.
std::vector<std::string> ListDir(const std::filesystem::path& dir);

// What a tool's result is to take over from its source: owner, group, mode, modification time
// and extended attributes (by name, their values as bytes).
struct Metadata {
  uid_t owner = 0;
  gid_t group = 0;
  mode_t mode = 0;  // permission, set-id and sticky bits
  int64_t modified_seconds = 0;
  long modified_nanoseconds = 0;
  std::map<std::string, std::string> attributes;

  bool operator==(const Metadata&) const = default;
};
void PrintTo(const Metadata& metadata, std::ostream* out);

// The metadata of the file `path` (not through a symbolic link).
Metadata MetadataOf(const std::filesystem::path& path);
// Gives the file `path` the metadata, attributes added to those it has. False, with nothing
// more given, when the file system refuses an attribute (no extended attributes of that kind).
bool SetMetadata(const std::filesystem::path& path, const Metadata& metadata);

// The test programs as the tools take them: BIG.EXE, RELOCS.EXE as EXEPACK packs it (16-byte
// header), HELLO.COM, and BIG.EXE as our LZEXE compresses it.
const Bytes& PlainProgram();
const Bytes& PackedProgram();
const Bytes& ComProgram();
const Bytes& CompressedProgram();

// What the DOS loader takes from an EXE file.
struct LoadedExe {
  Bytes image;                   // padded with zeros to whole paragraphs
  std::vector<uint32_t> fixups;  // linear image offsets of the relocated words, sorted
  uint16_t cs = 0, ip = 0, ss = 0, sp = 0;
  uint16_t min_alloc = 0, max_alloc = 0;
};
LoadedExe LoadExe(const Bytes& file);

struct ToolRun {
  int exit_code = -1;  // -1 when a signal ended the tool
  int signal = 0;      // the signal that ended the tool, 0 when it exited
  std::string output;  // standard output
};

// How the tool's process is set up before the tool starts. It never leaves a core file.
struct ChildSetup {
  std::optional<uid_t> user = {};  // runs as this user, with `group` and no other groups
  gid_t group = 0;
  uint64_t address_space = 0;  // RLIMIT_AS in bytes; 0 leaves it as it is
  uint64_t file_size = 0;      // RLIMIT_FSIZE in bytes; 0 leaves it as it is
  std::string output = {};     // standard output goes to this file (/dev/full) instead
  bool output_closed = false;  // the tool starts with standard output closed
};

// Runs `binary` with `args` in the directory `cwd`.
ToolRun RunTool(const std::string& binary, const std::vector<std::string>& args,
                const std::filesystem::path& cwd, const ChildSetup& setup = {});

// Whether the tests run under AddressSanitizer, whose shadow memory no address-space limit
// leaves room for.
bool UnderAddressSanitizer();

// Faults that the fault shim makes in a tool's file steps (see fault_shim.c).
struct Faults {
  std::string fail_rename_to = {};  // a rename onto a file of this name fails
  std::string fail_unlink = {};     // removing a file of this name fails
  bool no_links = false;            // link() fails, as on a file system without links
  std::string stop_at = {};         // "fsync", "link" or "rename": the first such call waits ...
  int stop_skip = 0;                // ... (the first but this many) ...
  int signal = 0;                   // ... while the tool is sent this signal, then goes on
  int ignored_signal = 0;           // the tool starts with this signal ignored, as under nohup
  std::string fail_attribute = {};  // giving a file the extended attribute of this name fails
};

struct FaultRun {
  ToolRun run;
  // The tool's file steps in order: "fsync TEMP", "link PROG.EXE PROG.OLD", "rename TEMP
  // PROG.EXE", "fsync ."; files by their names, a temporary file as TEMP, `cwd` as ".".
  std::vector<std::string> steps;
};

// Runs `binary` with `args` in `cwd`, with standard input empty, the termination signals at
// their default action (but for `ignored_signal`) and the fault shim preloaded.
FaultRun RunToolWithFaults(const std::string& binary, const std::vector<std::string>& args,
                           const std::filesystem::path& cwd, const Faults& faults);

// Splits a row at runs of blanks, as the front end reads a screen row.
std::vector<std::string> Tokens(const std::string& row);
// Screen columns a UTF-8 row takes (one per character).
size_t Columns(const std::string& row);
std::vector<std::string> Lines(const std::string& text);

// Checks that output is what the front end can read off the screen after a child has run: at
// most 12 rows (it reads rows 4 to 20), none wider than the screen.
void ExpectScreenFriendly(const std::string& output);
// The first row that holds `phrase`, or null.
const std::string* RowWith(const std::vector<std::string>& rows, const std::string& phrase);

}  // namespace tools::test
