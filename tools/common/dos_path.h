// Maps a DOS-style file name onto the host file system.
#pragma once

#include <filesystem>
#include <string_view>

namespace tools {

// Turns a DOS name ("C:\TOOLS\PROG.EXE", "SUB/PROG.EXE", "PROG.EXE") into a host path.
// Both "\" and "/" separate components; a leading "C:" followed by a separator stands for the
// host root, "C:" without one for the current directory. Each component that names an existing
// entry is matched case-insensitively: the exact spelling first, else the first of the
// case-insensitive matches in byte order. Components that match nothing (a file still to be
// made) are kept as given, and so is everything behind them.
std::filesystem::path ResolveDosPath(std::string_view dos_name);

}  // namespace tools
