// SPDX-License-Identifier: MIT
#include "dos_fixture.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "pc/dos/dos_paths.h"

namespace pc::dos::test {

namespace fs = std::filesystem;

// Keeps the critical-error record in static storage, because the handler is a plain function with
// no object to write to, and gives tests a host-side view of their files. Calls pile up until
// Reset, so a test that counts them runs it first.
std::vector<CriticalCall> CriticalRecorder::calls;
uint8_t CriticalRecorder::answer = 3;

void CriticalRecorder::Handler(IsrRegs& regs) {
  // Casts keep the low bytes: AX 1234h with DI 0002h is stored as 12h, 34h, 02h.
  calls.push_back({static_cast<uint8_t>(regs.ax >> 8), static_cast<uint8_t>(regs.ax),
                   static_cast<uint8_t>(regs.di)});
  // Only AL carries the answer; AH goes back unchanged.
  regs.ax = static_cast<uint16_t>((regs.ax & 0xFF00) | answer);
}

void CriticalRecorder::Reset(uint8_t with_answer) {
  calls.clear();
  answer = with_answer;
}

void DosTest::MakeFile(const std::string& path, std::string_view content) {
  fs::path p(path);
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
}

std::string DosTest::FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool DosTest::Exists(const std::string& path) {
  struct stat st {};
  // lstat does not follow links, so a dangling symbolic link counts as existing.
  return ::lstat(path.c_str(), &st) == 0;
}

mode_t DosTest::Mode(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

std::string DosTest::DosDir() const {
  std::string path;
  DosWorkingDirectory(path);
  return "C:\\" + path;
}

}  // namespace pc::dos::test
