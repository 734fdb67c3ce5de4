// SPDX-License-Identifier: MIT
// The texts that UPACKEXE prints (French, UTF-8). Rows that another program reads back from the
// screen stay within 80 columns.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tools/upackexe/unpack.h"

namespace upackexe {

// What went wrong, as the rest of a row that starts with "Erreur : ".
std::string FailureText(Failure failure);

// The row for a packed file with data behind its image: split at blanks, token 5 is the counted
// size and token 11 the expected size.
std::string OverlayRow(uint32_t counted, uint32_t expected);

// The rows of a run on a DOS name (upackexe_command.h).
namespace text {

std::string Banner();
std::string Usage();  // two rows
std::string SymbolicLink(std::string_view exe_name);
std::string NotFound(std::string_view exe_name);
std::string TooLarge(std::string_view exe_name, uint64_t size);
std::string OtherLinks(std::string_view exe_name, uint64_t links);
std::string ReadFailed(std::string_view exe_name);
std::string Refusal(std::string_view exe_name, Failure failure);
std::string Taken(std::string_view old_name);
std::string HeaderReport(std::string_view exe_name, uint32_t vars_size, uint32_t relocations);
std::string OverlaysNotCopied();
std::string WriteFailed(std::string_view exe_name);
std::string KeepFailed(std::string_view exe_name, std::string_view old_name);
std::string ReplaceFailed(std::string_view exe_name);
std::string RemoveFailed(std::string_view old_name);
std::string PackedUnderBoth(std::string_view exe_name, std::string_view old_name);
std::string PackedUnchanged(std::string_view exe_name);
std::string Unpacked(std::string_view exe_name, uint64_t size, uint64_t packed_size);
std::string KeptAs(std::string_view old_name);
std::string OutOfMemory(std::string_view name);

}  // namespace text

}  // namespace upackexe
