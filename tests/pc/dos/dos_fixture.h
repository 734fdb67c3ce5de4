// SPDX-License-Identifier: MIT
// A fresh machine working in a fresh temporary directory, which the test leaves again (and
// removes) at its end.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "pc/hw/cpu.h"
#include "pc/machine.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/virtual_host.h"

namespace pc::dos::test {

class DosTest : public ::testing::Test {
 protected:
  // Makes a host file (and the directories on its way) below the temporary directory.
  static void MakeFile(const std::string& path, std::string_view content = "");
  static std::string FileText(const std::string& path);
  static bool Exists(const std::string& path);
  static mode_t Mode(const std::string& path);
  // The temporary directory as a DOS name with drive, e.g. C:\tmp\packdesk-test.1a2b3c.
  std::string DosDir() const;

  pc::test::VirtualHost host_;
  Machine machine_{host_};
  // The machine is there before the test enters its directory and after it leaves it.
  testsupport::ScratchDir scratch_;
  const std::filesystem::path dir_ = scratch_.path();
  testsupport::InDirectory in_dir_{dir_};
};

// A critical-error handler for tests: records each call and answers with `answer`.
struct CriticalCall {
  uint8_t ah;
  uint8_t drive;
  uint8_t code;
};
struct CriticalRecorder {
  static std::vector<CriticalCall> calls;
  static uint8_t answer;
  static void Handler(IsrRegs& regs);
  static void Reset(uint8_t with_answer);
};

}  // namespace pc::dos::test
