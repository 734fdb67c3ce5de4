// UNLZEXE --test: one line per file, nothing written.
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

// The rest of the line of one file, and how it counts: kDone sound, kNothingDone not sound,
// kFailed not read or not checked.
ExitStatus CheckFile(const std::string& name, std::ostream& out) {
  const tools::FileResult<tools::SourceFile> source = tools::SourceFile::Open(name);
  if (!source.ok()) {
    out << "cannot read\n";
    return ExitStatus::kFailed;
  }
  if (source.value().size() > tools::kMaxProgramFileBytes) {
    out << phrases::unlzexe::kRefusal << ": " << source.value().size()
        << " bytes, more than any DOS program\n";
    return ExitStatus::kNothingDone;
  }
  const tools::FileResult<tools::Bytes> file = source.value().Read();
  if (!file.ok()) {
    out << "cannot read\n";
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
