// UNLZEXE --test: one line per file, nothing written.
#include <optional>
#include <vector>

#include "dosname/path_text.h"
#include "tools/common/host_file.h"
#include "tools/lzformat/commands.h"
#include "tools/lzformat/integrity.h"

namespace lzformat {

ExitStatus RunUnlzexeTest(std::span<const std::string> files, std::ostream& out) {
  ExitStatus status = ExitStatus::kDone;
  for (const std::string& name : files) {
    std::string shown;
    dosname::AppendPathText(shown, name, dosname::PathForm::kLine);
    out << shown << ": ";
    const tools::FileResult<tools::Bytes> file = tools::ReadHostFile(name);
    if (!file.ok()) {
      out << "cannot read\n";
      status = ExitStatus::kFailed;
      continue;
    }
    const Integrity integrity = CheckIntegrity(file.value());
    if (!integrity.fault.empty()) {
      out << integrity.fault << '\n';
      if (status == ExitStatus::kDone) status = ExitStatus::kNothingDone;
      continue;
    }
    out << "ok, LZEXE " << (integrity.program.version == LzVersion::k090 ? "0.90" : "0.91")
        << ", image " << integrity.program.exe.image.size() << " bytes\n";
  }
  return status;
}

}  // namespace lzformat
