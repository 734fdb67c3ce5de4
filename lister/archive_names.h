// SPDX-License-Identifier: MIT
// Which names the host scan takes for archives with --archives (lister/archive_scan.h) and which
// for programs: the endings, in any letter case.
#pragma once

#include <string_view>

namespace pakscan {

// ".EXE": a program, in a directory or an archive.
bool HasExeSuffix(std::string_view name);

// ".ZIP", ".LZH", ".LHA", ".7Z", ".TAR", ".TGZ", ".TAR.GZ", ".ISO": an archive.
bool HasArchiveSuffix(std::string_view name);

}  // namespace pakscan
