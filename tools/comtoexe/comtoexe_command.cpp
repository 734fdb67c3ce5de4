// SPDX-License-Identifier: MIT
#include "tools/comtoexe/comtoexe_command.h"

#include <filesystem>
#include <new>
#include <optional>
#include <string>

#include "tools/common/dos_path.h"
#include "tools/common/host_file.h"
#include "tools/common/tool_rows.h"
#include "tools/comtoexe/comtoexe_text.h"
#include "tools/comtoexe/convert.h"

namespace comtoexe {

namespace {

namespace fs = std::filesystem;
using tools::ExitStatus;

// The COM program read, and what the EXE file takes over from it.
struct Com {
  tools::Bytes file;
  tools::FileMetadata metadata;
};

// Reads the COM program: its contents, unless the run ends here (a file that cannot be read, or
// one too large for a COM program, refused by its size before it is read).
std::optional<ExitStatus> ReadCom(std::string_view com_name, Com& com, std::ostream& out) {
  const tools::FileResult<tools::SourceFile> source =
      tools::SourceFile::Open(tools::ResolveDosPath(com_name));
  if (!source.ok()) return tools::Fail(out, text::NotFound(com_name));
  if (source.value().size() > kMaxComSize) {
    return tools::Refuse(out, text::TooLarge(com_name, source.value().size()));
  }
  tools::FileResult<tools::Bytes> file = source.value().Read();
  tools::FileResult<tools::FileMetadata> metadata = source.value().Metadata();
  if (!file.ok() || !metadata.ok()) {
    return tools::Fail(out, text::ReadFailed(com_name),
                       file.ok() ? metadata.error() : file.error());
  }
  com = {std::move(file.value()), std::move(metadata.value())};
  return std::nullopt;
}

ExitStatus Run(std::string_view com_name, std::string_view exe_name, std::ostream& out) {
  Com com;
  if (std::optional<ExitStatus> ended = ReadCom(com_name, com, out)) return *ended;
  const Result result = Convert(com.file);
  switch (result.failure) {
    case Failure::kNone:
      break;
    case Failure::kAlreadyExe:
      tools::Say(out, text::FileHeading(com_name));
      return tools::Refuse(out, text::AlreadyExe());
    case Failure::kTooLarge:  // it grew after it was opened
      return tools::Refuse(out, text::TooLarge(com_name, com.file.size()));
  }

  const fs::path exe_path = tools::ResolveDosPath(exe_name);
  if (tools::IsSymbolicLink(exe_path)) return tools::Refuse(out, text::SymbolicLink(exe_name));
  if (tools::NameTaken(exe_path)) return tools::Refuse(out, text::Taken(exe_name));
  if (const tools::FileStatus written = tools::WriteNewFile(exe_path, result.exe, com.metadata);
      !written.ok()) {
    return tools::Fail(out, text::CreateFailed(exe_name), written.error());
  }
  tools::Say(out, text::Converted(com_name, com.file.size(), exe_name, result.exe.size()));
  return ExitStatus::kDone;
}

}  // namespace

ExitStatus RunComtoexe(std::string_view com_name, std::string_view exe_name, std::ostream& out) {
  try {
    return Run(com_name, exe_name, out);
  } catch (const std::bad_alloc&) {
    return tools::Fail(out, text::OutOfMemory(com_name));
  }
}

}  // namespace comtoexe
