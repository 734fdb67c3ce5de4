// SPDX-License-Identifier: MIT
// The texts that COMTOEXE prints (French, UTF-8).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace comtoexe::text {

std::string Banner();
std::string Usage();
std::string TooLarge(std::string_view com_name, uint64_t size);
std::string NotFound(std::string_view com_name);
std::string ReadFailed(std::string_view com_name);
// The file that already is an EXE file: its name, then the refusal with the phrase PACKDESK
// reads (phrases/comtoexe.h).
std::string FileHeading(std::string_view com_name);
std::string AlreadyExe();
std::string SymbolicLink(std::string_view exe_name);
std::string Taken(std::string_view exe_name);
std::string CreateFailed(std::string_view exe_name);
std::string Converted(std::string_view com_name, uint64_t com_size, std::string_view exe_name,
                      uint64_t exe_size);
std::string OutOfMemory(std::string_view com_name);

}  // namespace comtoexe::text
