// SPDX-License-Identifier: MIT
#include "tools/upackexe/upackexe_command.h"

#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "dosname/letter_case.h"
#include "tools/common/dos_path.h"
#include "tools/common/exe_header.h"
#include "tools/common/host_file.h"
#include "tools/common/temp_file.h"
#include "tools/common/termination_signals.h"
#include "tools/common/tool_rows.h"
#include "tools/upackexe/failure_kind.h"
#include "tools/upackexe/unpack.h"
#include "tools/upackexe/upackexe_text.h"

namespace upackexe {

namespace {

namespace fs = std::filesystem;
using tools::ExitStatus;

// Unpacks one program named the DOS way and swaps it with its packed original, reporting each
// stage as a row on `out`. Run derives both names, has ReadPacked load the file, unpacks it in
// memory and checks that the .OLD name is free. Only then does it write the result to a temporary
// file, and ReplaceKeepingOld makes the backup and renames that file over the .EXE. This order
// keeps failures before the swap from touching either name. RunUpackexe is the entry point and
// turns a failed allocation into a row and a status.
constexpr std::string_view kExeExtension = ".EXE";
constexpr std::string_view kOldExtension = ".OLD";

// Only `text` is folded to upper case, so `tail` has to be given in capitals. For "game.exe" and
// ".EXE" the comparison starts at index 8 - 4 = 4; a text shorter than the tail is turned away
// first, which keeps that subtraction from wrapping.
bool EndsWithIgnoringCase(std::string_view text, std::string_view tail) {
  if (text.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i) {
    if (dosname::AsciiUpper(text[text.size() - tail.size() + i]) != tail[i]) return false;
  }
  return true;
}

// Keeps the packed program as NAME.OLD and puts the unpacked one in its place as NAME.EXE. The
// termination signals wait until both names are settled; NAME.EXE names a whole program all
// the time.
ExitStatus ReplaceKeepingOld(const std::string& exe_name, const fs::path& exe_path,
                             const std::string& old_name, const fs::path& old_path,
                             const tools::Bytes& packed, const tools::FileMetadata& metadata,
                             tools::TempFile& unpacked, std::ostream& out) {
  const tools::HeldTerminationSignals held;
  // The backup has to exist before the rename, which takes the packed program away from its .EXE
  // name. If the backup fails, the rename is not tried.
  if (const tools::FileStatus kept = tools::KeepBackup(exe_path, old_path, packed, metadata);
      !kept.ok()) {
    return tools::Fail(out, text::KeepFailed(exe_name, old_name), kept.error());
  }
  const tools::FileStatus replaced = unpacked.RenameOver(exe_path);
  if (replaced.ok()) return ExitStatus::kDone;
  tools::Say(out, text::ReplaceFailed(exe_name));
  tools::SayCause(out, replaced.error());
  // After a failed rename the .EXE name still holds the packed program, so the fresh backup is
  // taken back; left in place, it would make the next run stop at the check for a taken name.
  if (const tools::FileStatus removed = tools::RemoveName(old_path); !removed.ok()) {
    tools::Say(out, text::RemoveFailed(old_name));
    tools::SayCause(out, removed.error());
    tools::Say(out, text::PackedUnderBoth(exe_name, old_name));
    return ExitStatus::kFailed;
  }
  return tools::Fail(out, text::PackedUnchanged(exe_name));
}

// The packed program read, and what the unpacked one takes over from it.
struct Packed {
  tools::Bytes file;
  tools::FileMetadata metadata;
};

// Reads the packed program: its contents, unless the run ends here (a symbolic link, a file that
// cannot be read, one larger than any DOS program, one with other hard links, which would keep
// the packed program when this name gets the unpacked one).
std::optional<ExitStatus> ReadPacked(const std::string& exe_name, const fs::path& exe_path,
                                     Packed& packed, std::ostream& out) {
  // Asked of the path before the file is opened, so a link is refused whatever it points to, even
  // when its target is missing.
  if (tools::IsSymbolicLink(exe_path)) {
    return tools::Refuse(out, text::SymbolicLink(exe_name));
  }
  const tools::FileResult<tools::SourceFile> source = tools::SourceFile::Open(exe_path);
  if (!source.ok()) return tools::Fail(out, text::NotFound(exe_name));
  const uint64_t size = source.value().size();
  if (size > tools::kMaxProgramFileBytes) {
    return tools::Refuse(out, text::TooLarge(exe_name, size));
  }
  // The count includes the name being unpacked: 1 is an ordinary file, and 2 means one other name
  // for the same contents.
  if (const uint64_t links = source.value().links(); links > 1) {
    return tools::Refuse(out, text::OtherLinks(exe_name, links));
  }
  tools::FileResult<tools::Bytes> file = source.value().Read();
  tools::FileResult<tools::FileMetadata> metadata = source.value().Metadata();
  // Metadata that cannot be read ends the run as well, because both the unpacked file and the
  // backup are written with it.
  if (!file.ok() || !metadata.ok()) {
    return tools::Fail(out, text::ReadFailed(exe_name),
                       file.ok() ? metadata.error() : file.error());
  }
  packed = {std::move(file.value()), std::move(metadata.value())};
  return std::nullopt;
}

ExitStatus Run(std::string name, std::ostream& out) {
  // Drops a single extension in any letter case: "game.exe" and "game" both lead to "game.EXE" and
  // "game.OLD", while "A.EXE.EXE" becomes "A.EXE" and so names A.EXE.EXE again.
  if (EndsWithIgnoringCase(name, kExeExtension)) name.resize(name.size() - kExeExtension.size());
  const std::string exe_name = name + std::string(kExeExtension);
  const std::string old_name = name + std::string(kOldExtension);
  const fs::path exe_path = tools::ResolveDosPath(exe_name);

  Packed packed;
  if (std::optional<ExitStatus> ended = ReadPacked(exe_name, exe_path, packed, out)) return *ended;
  const Result result = Unpack(packed.file);
  if (result.failure != Failure::kNone) {
    const std::string row = text::Refusal(exe_name, result.failure);
    return IsDamage(result.failure) ? tools::Fail(out, row) : tools::Refuse(out, row);
  }
  const Unpacked& u = result.unpacked;
  const fs::path old_path = tools::ResolveDosPath(old_name);
  // Comes after the unpacking, so a file that is not packed gets that reason even when the .OLD
  // name is taken, and before any writing, so that an existing file is not used as the backup.
  if (tools::NameTaken(old_path)) {
    return tools::Refuse(out, text::Taken(old_name));
  }

  tools::Say(out, text::HeaderReport(exe_name, u.vars_size, u.relocations));
  // Extra data is reported but does not stop the run, unlike in the in-place batch mode: the
  // packed contents are kept under the .OLD name.
  if (u.file_size > u.expected_size) {
    tools::Say(out, OverlayRow(u.file_size, u.expected_size));
    tools::Say(out, text::OverlaysNotCopied());
  }

  // The result is written completely before either name changes; a full disk, for instance, shows
  // up here while the packed program is still in place.
  tools::FileResult<tools::TempFile> unpacked =
      tools::TempFile::Write(exe_path, u.exe, packed.metadata);
  if (!unpacked.ok()) {
    return tools::Fail(out, text::WriteFailed(exe_name), unpacked.error());
  }
  if (const ExitStatus replaced =
          ReplaceKeepingOld(exe_name, exe_path, old_name, old_path, packed.file, packed.metadata,
                            unpacked.value(), out);
      replaced != ExitStatus::kDone) {
    return replaced;
  }
  // Success is announced only after the swap, since ReplaceKeepingOld has already printed the rows
  // for its own failures.
  tools::Say(out, text::Unpacked(exe_name, u.exe.size(), u.file_size));
  tools::Say(out, text::KeptAs(old_name));
  return ExitStatus::kDone;
}

}  // namespace

// Run works on its own copy of the name, which it may shorten; the view here keeps the name as
// given for the out-of-memory row.
ExitStatus RunUpackexe(std::string_view name, std::ostream& out) {
  try {
    return Run(std::string(name), out);
  } catch (const std::bad_alloc&) {
    return tools::Fail(out, text::OutOfMemory(name));
  }
}

}  // namespace upackexe
