// SPDX-License-Identifier: MIT
// A test machine for whole PACKDESK runs: a scratch directory as the current directory, a
// virtual screen and keyboard, and scripted children that stand in for the outside programs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/dos/status.h"
#include "pc/machine.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/virtual_host.h"

namespace packdesk::test {

// Keys as the keyboard delivers them: scan code high, character low.
inline constexpr uint16_t kKeyEsc = 0x011B;
inline constexpr uint16_t kKeyEnter = 0x1C0D;
inline constexpr uint16_t kKeySpace = 0x3920;
inline constexpr uint16_t kKeyY = 0x1559;
inline constexpr uint16_t kKeyLowerY = 0x1579;
inline constexpr uint16_t kKeyN = 0x314E;
inline constexpr uint16_t kKeyLowerN = 0x316E;
inline constexpr uint16_t kKeyF1 = 0x3B00;
inline constexpr uint16_t kKeyA = 0x1E61;
// The keys PACKDESK stuffs (scan code 0).
inline constexpr uint16_t kStuffedO = 'O';
inline constexpr uint16_t kStuffedN = 'N';
inline constexpr uint16_t kStuffedEnter = '\r';

// What a stand-in child does when PACKDESK launches it.
struct Child {
  std::vector<std::string> lines = {};   // written from the cursor's row down (code page 437)
  std::map<int, std::string> rows = {};  // written at column 1 of these rows
  int reads = 0;                         // keys it takes from the type-ahead buffer, while any wait
  std::vector<uint16_t> typed = {};      // keys the user types while it runs, after its reads
  std::function<void()> act = {};        // anything else: files it writes, renames ...
  pc::dos::Error refuse = pc::dos::Error::kNone;  // the interpreter cannot be started: this error
  uint8_t exit_code = 0;                          // the interpreter's exit code
};

// The screen at one moment.
struct Screenshot {
  std::vector<uint8_t> cells;  // 80x25 cells, character then attribute
  int cursor_row = 0;          // 1-based
  int cursor_col = 0;
  bool cursor_visible = false;

  static Screenshot Take(const pc::Machine& machine);
  // A row's characters from a column (1-based), a whole row, a cell's attribute.
  std::string Text(int row, int column, int length) const;
  std::string Row(int row) const { return Text(row, 1, 80); }
  uint8_t Attr(int row, int column) const;
};

// What PACKDESK asked for when it launched a child, and the screen the child found.
struct Launched : Screenshot {
  std::string program;
  std::string tail;
  std::vector<uint16_t> keys_read;  // the key words the child took out
};

// The test machine's host: keeps every screen the program showed before a service call, and
// types the keys given for a prompt only once the program sits waiting for a key with an empty
// type-ahead buffer and an unchanged screen, as a user who reads the prompt first would.
class TestHost : public pc::test::VirtualHost {
 public:
  std::optional<pc::KeyStroke> NextKey(int wait_ms) override;

  // Keys the user types at the prompts, one whenever the program waits for one.
  void AtPrompt(std::vector<uint16_t> words);

  std::vector<Screenshot> screens;  // each different screen, in order

 private:
  std::deque<uint16_t> at_prompt_;
  std::vector<uint8_t> idle_screen_;
  int idle_polls_ = 0;
};

class PackdeskTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;
  // Starts afresh inside one test: a new machine, an empty scratch directory, no children.
  void Fresh();

  // Queues the children for the next launches, in order. A launch without a queued child runs
  // one that does nothing.
  void Children(std::vector<Child> children);
  // Runs PACKDESK with the command tail (as DOS hands it over, e.g. " PROG /U"); gives the exit
  // status.
  int Run(const std::string& tail);

  pc::Machine& machine();

  // The screen after the run: a row's characters (80, code page 437), a cell's attribute, the
  // characters of a row from a column (1-based).
  std::string Row(int row);
  std::string Text(int row, int column, int length);
  uint8_t Attr(int row, int column);
  // Keys still waiting in the type-ahead buffer.
  std::vector<uint16_t> WaitingKeys();

  // Scratch files: a name relative to the scratch directory.
  std::filesystem::path Path(const std::string& name) const { return scratch_->path() / name; }
  void WriteFile(const std::string& name, const std::string& content);
  std::string ReadFile(const std::string& name);
  bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }
  // Sets and reads a file's modification time as a local date and time.
  void SetStamp(const std::string& name, int year, int month, int day, int hour, int minute,
                int second);
  std::string Stamp(const std::string& name);  // "YYYY-MM-DD hh:mm:ss"
  // Every entry of the scratch directory, sorted.
  std::vector<std::string> Listing() const;

  // The first screen shown that held the text at the row and column, if any.
  std::optional<Screenshot> Shown(int row, int column, const std::string& text) const;

  TestHost host;
  std::vector<Launched> launched;

 private:
  static PackdeskTest* current_;
  static pc::dos::Status StandIn(std::string_view program, std::string_view tail,
                                 uint8_t& exit_code);

  std::unique_ptr<pc::Machine> machine_;
  std::vector<Child> children_;
  std::optional<testsupport::ScratchDir> scratch_;
  std::optional<testsupport::InDirectory> in_dir_;
};

// An LZEXE screen in the wording PACKDESK reads (code page 437).
std::string SizeLine(const std::string& before, const std::string& after);
std::string GainLine(const std::string& reduction, const std::string& percentage);
std::string OverlayLine(const std::string& counted, const std::string& expected);
inline const std::string kAlreadyCompressedLine =
    "Le fichier PROG.EXE a d\x82j\x85 \x82t\x82 compact\x82 par LZEXE.";
inline const std::string kExepackLine =
    "Ce fichier a \x82t\x82 compact\x82 avec EXEPACK (c) Microsoft";
inline const std::string kNotWorthItLine = "La compression n'est pas assez efficace.";

// Pads a text with blanks to a length.
std::string Pad(const std::string& text, size_t length);

}  // namespace packdesk::test
