// SPDX-License-Identifier: MIT
// Maps a DOS-style file name onto the host file system, as the emulated DOS does.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tools {

// Turns a DOS name ("C:\TOOLS\PROG.EXE", "SUB/PROG.EXE", "PROG.EXE") as a command line gives it
// (UTF-8, its characters without a code page 437 form read as stand-ins, dosname/host_names.h)
// into a host path. Both "\" and "/" separate components; a leading "C:" followed by a
// separator stands for the host root, "C:" without one for the current directory. Each
// component that names an existing entry is matched as DOS matches names (FindDosEntry).
// Components that match nothing (a file still to be made) become the host names they spell, and
// so does everything behind them.
std::filesystem::path ResolveDosPath(std::string_view dos_name);

using AcceptEntry = std::function<bool(const std::filesystem::path&)>;

// The host name of the entry of `dir` ("" for the current directory) that a DOS name component
// (code page 437) names, as dosname/entry_match.h chooses it; with `accept`, only among the
// entries that it accepts.
std::optional<std::string> FindDosEntry(const std::filesystem::path& dir,
                                        std::string_view component, const AcceptEntry& accept = {});

}  // namespace tools
