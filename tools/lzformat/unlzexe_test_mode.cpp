// SPDX-License-Identifier: MIT
// UNLZEXE --test: one line per file, nothing written.
#include <cstring>
#include <iostream>
#include <new>
#include <optional>
#include <vector>

#include "dosname/path_text.h"
#include "phrases/unlzexe.h"
#include "tools/common/exe_header.h"
#include "tools/common/host_file.h"
#include "tools/lzformat/commands.h"
#include "tools/lzformat/integrity.h"

namespace lzformat {
namespace {

// "cannot read" and why: the system's text ("cannot read: Permission denied"), or, where the
// system said nothing, that the name is no regular file. The file is named at the start of the
// line already.
std::string CannotRead(const tools::FileError& error) {
  const std::string why = error.error != 0 ? std::strerror(error.error) : "not a regular file";
  return "cannot read: " + why;
}

// The rest of the line of one file, and how it counts: kDone sound, kNothingDone not sound,
// kFailed not read or not checked.
ExitStatus CheckFile(const std::string& name, std::ostream& out) {
  const tools::FileResult<tools::SourceFile> source = tools::SourceFile::Open(name);
  if (!source.ok()) {
    out << CannotRead(source.error()) << '\n';
    return ExitStatus::kFailed;
  }
  if (source.value().size() > tools::kMaxProgramFileBytes) {
    out << phrases::unlzexe::kRefusal << ": " << source.value().size()
        << " bytes, more than any DOS program\n";
    return ExitStatus::kNothingDone;
  }
  const tools::FileResult<tools::Bytes> file = source.value().Read();
  if (!file.ok()) {
    out << CannotRead(file.error()) << '\n';
    return ExitStatus::kFailed;
  }
  const Integrity integrity = CheckIntegrity(file.value());
  if (!integrity.fault.empty()) {
    out << integrity.fault << '\n';
    return ExitStatus::kNothingDone;
  }
  out << "ok, LZEXE " << (integrity.program.version == LzVersion::k090 ? "0.90" : "0.91")
      << ", image " << integrity.program.exe.image.size() << " bytes\n";
  return ExitStatus::kDone;
}

// The worse of two outcomes: kFailed over kNothingDone over kDone.
ExitStatus Worse(ExitStatus a, ExitStatus b) {
  return tools::ExitCode(a) > tools::ExitCode(b) ? a : b;
}

}  // namespace

ExitStatus RunUnlzexeTest(std::span<const std::string> files, std::ostream& out) {
  ExitStatus status = ExitStatus::kDone;
  for (const std::string& name : files) {
    std::string shown;
    dosname::AppendPathText(shown, name, dosname::PathForm::kLine);
    out << shown << ": ";
    try {
      status = Worse(status, CheckFile(name, out));
    } catch (const std::bad_alloc&) {
      out << "cannot check: out of memory\n";
      status = ExitStatus::kFailed;
    }
  }
  if (!out.flush()) {
    std::cerr << "unlzexe: standard output did not take every line\n";
    return ExitStatus::kFailed;
  }
  return status;
}

}  // namespace lzformat
