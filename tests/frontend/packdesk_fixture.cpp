// SPDX-License-Identifier: MIT
#include "packdesk_fixture.h"

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <sstream>

#include "frontend/launch.h"
#include "frontend/startup.h"
#include "pc/bios/keyboard.h"
#include "pc/bios/video.h"
#include "pc/exec/exec.h"
#include "pc/hw/bda.h"
#include "pc/program.h"

namespace packdesk::test {

// Runs PACKDESK inside the test process and replaces the programs it launches. Run hands the
// command tail to the machine and calls PackdeskMain; each launch comes back through LaunchHook to
// StandIn, which saves what it was given and acts out the next queued child. StandIn is static, so
// it reaches the running test through this pointer, which SetUp must set before a launch.
// Meanwhile the host saves screens and types prompt keys whenever the program asks for one. The
// machine outlives the run, so tests can read the screen and buffer afterwards.
PackdeskTest* PackdeskTest::current_ = nullptr;

// How often the program finds no key, with the screen unchanged, before the user types.
constexpr int kPollsBeforeTyping = 3;

namespace {

// Each cell takes two bytes, the character first, and row and column count from 1: row 16, column
// 27 is at (15 * 80 + 26) * 2 = 2452. A length that passes column 80 goes on into the next row.
std::string CellText(std::span<const uint8_t> cells, int row, int column, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) {
    text += static_cast<char>(cells[static_cast<size_t>(((row - 1) * 80 + column - 1 + i) * 2)]);
  }
  return text;
}

// The attribute is the odd byte behind the character, hence the + 1.
uint8_t CellAttr(std::span<const uint8_t> cells, int row, int column) {
  return cells[static_cast<size_t>(((row - 1) * 80 + column - 1) * 2 + 1)];
}

}  // namespace

// Copies the cells, so later output cannot alter the picture, and turns the machine's cursor
// position from 0-based to 1-based.
Screenshot Screenshot::Take(const pc::Machine& machine) {
  pc::ScreenState screen = machine.Screen();
  return {std::vector<uint8_t>(screen.cells.begin(), screen.cells.end()), screen.cursor_row + 1,
          screen.cursor_col + 1, screen.cursor_visible};
}

std::string Screenshot::Text(int row, int column, int length) const {
  return CellText(cells, row, column, length);
}

uint8_t Screenshot::Attr(int row, int column) const {
  return CellAttr(cells, row, column);
}

std::optional<pc::KeyStroke> TestHost::NextKey(int wait_ms) {
  const pc::Machine& machine = pc::Machine::Current();
  pc::ScreenState screen = machine.Screen();
  std::vector<uint8_t> cells(screen.cells.begin(), screen.cells.end());
  // Compares with the last saved screen only, so a screen that comes back later is saved again,
  // while a cursor move alone saves nothing.
  if (screens.empty() || screens.back().cells != cells)
    screens.push_back(Screenshot::Take(machine));

  const pc::Memory& memory = machine.memory();
  // Equal head and tail mean that no key waits in the BIOS ring buffer.
  bool buffer_empty = memory.Read16(pc::bda::kSegment, pc::bda::kKeyHead) ==
                      memory.Read16(pc::bda::kSegment, pc::bda::kKeyTail);
  // Prompt keys are held back until both the buffer and the host's own queue are empty, so keys
  // typed early are always used first. A call that does not wait gets none of them.
  if (wait_ms > 0 && buffer_empty && keys.empty() && !at_prompt_.empty()) {
    // A changed screen starts the count again at 1, so a key is typed on the third waiting poll in
    // a row with the same cells.
    idle_polls_ = cells == idle_screen_ ? idle_polls_ + 1 : 1;
    idle_screen_ = cells;
    if (idle_polls_ >= kPollsBeforeTyping) {
      // The next key needs three polls of its own, even if the screen stays the same.
      idle_polls_ = 0;
      uint16_t word = at_prompt_.front();
      at_prompt_.pop_front();
      return pc::KeyStroke{word, 0};
    }
  }
  return VirtualHost::NextKey(wait_ms);
}

// Adds to the keys still queued instead of replacing them.
void TestHost::AtPrompt(std::vector<uint16_t> words) {
  at_prompt_.insert(at_prompt_.end(), words.begin(), words.end());
}

void PackdeskTest::SetUp() {
  current_ = this;
  LaunchHook = &StandIn;
  Fresh();
}

// The machine was built on the host and goes before the host is replaced; the current directory is
// left before the scratch directory is removed, and both are then set up in the opposite order.
void PackdeskTest::Fresh() {
  machine_.reset();
  host = TestHost();
  launched.clear();
  children_.clear();
  in_dir_.reset();
  scratch_.reset();
  scratch_.emplace();
  in_dir_.emplace(scratch_->path());
}

void PackdeskTest::TearDown() {
  // Puts the real launcher back before the pointer is cleared, because StandIn dereferences that
  // pointer without a check.
  LaunchHook = &pc::dos::Exec;
  current_ = nullptr;
  machine_.reset();
  in_dir_.reset();
  scratch_.reset();
}

pc::Machine& PackdeskTest::machine() {
  // Created on first use, so a test can set the environment or program path before Run and still
  // have the same machine in the run.
  if (!machine_) machine_ = std::make_unique<pc::Machine>(host);
  return *machine_;
}

// Replaces the queue, so children left from an earlier call are dropped.
void PackdeskTest::Children(std::vector<Child> children) {
  children_ = std::move(children);
}

int PackdeskTest::Run(const std::string& tail) {
  machine().command_tail = tail;
  return pc::RunOn(machine(), &PackdeskMain);
}

pc::dos::Status PackdeskTest::StandIn(std::string_view program, std::string_view tail,
                                      uint8_t& exit_code) {
  PackdeskTest& test = *current_;
  pc::Machine& m = test.machine();
  // Taken before the child does anything: this is the screen PACKDESK prepared for it.
  Launched record{Screenshot::Take(m), std::string(program), std::string(tail), {}};
  Child child;
  if (!test.children_.empty()) {
    child = test.children_.front();
    test.children_.erase(test.children_.begin());
  }
  // A refused launch is recorded too, but it reads no keys, writes nothing and leaves exit_code as
  // it was.
  if (child.refuse != pc::dos::Error::kNone) {
    test.launched.push_back(record);
    return pc::dos::Status::Failure(child.refuse);
  }
  // The peek ends the loop on an empty buffer, so a child with three reads takes just the two
  // stuffed keys and does not wait for a third.
  for (int i = 0; i < child.reads && pc::bios::PeekKey(); ++i) {
    record.keys_read.push_back(pc::bios::ReadKey());
  }
  // Pressed after the reads, so the child cannot take these keys and they are left for PACKDESK.
  for (uint16_t key : child.typed) test.host.Press(key);
  for (const std::string& line : child.lines) {
    for (char c : line) pc::bios::WriteTeletype(static_cast<uint8_t>(c));
    pc::bios::WriteTeletype('\r');
    pc::bios::WriteTeletype('\n');
  }
  uint16_t segment = m.DisplaySegment();
  for (const auto& [row, text] : child.rows) {
    for (size_t i = 0; i < text.size(); ++i) {
      // A row is 160 bytes, so row 5 starts at offset 640. These writes bypass the cursor, which
      // stays where it was, and text over 80 characters runs on into the next row.
      auto offset = static_cast<uint16_t>((row - 1) * 160 + i * 2);
      m.memory().Write8(segment, offset, static_cast<uint8_t>(text[i]));
      m.memory().Write8(segment, static_cast<uint16_t>(offset + 1), 7);
    }
  }
  if (child.act) child.act();
  test.launched.push_back(record);
  exit_code = child.exit_code;
  return pc::dos::Status::Success();
}

std::string PackdeskTest::Row(int row) {
  return Text(row, 1, 80);
}

std::string PackdeskTest::Text(int row, int column, int length) {
  return CellText(machine().Screen().cells, row, column, length);
}

uint8_t PackdeskTest::Attr(int row, int column) {
  return CellAttr(machine().Screen().cells, row, column);
}

// Walks the ring from head to tail without moving either, going back to the buffer's start at its
// end, so looking takes no key out.
std::vector<uint16_t> PackdeskTest::WaitingKeys() {
  pc::Memory& memory = machine().memory();
  std::vector<uint16_t> keys;
  uint16_t head = memory.Read16(pc::bda::kSegment, pc::bda::kKeyHead);
  uint16_t tail = memory.Read16(pc::bda::kSegment, pc::bda::kKeyTail);
  while (head != tail) {
    keys.push_back(memory.Read16(pc::bda::kSegment, head));
    head = static_cast<uint16_t>(head + 2);
    if (head >= pc::bda::kKeyBufferEnd) head = pc::bda::kKeyBuffer;
  }
  return keys;
}

void PackdeskTest::WriteFile(const std::string& name, const std::string& content) {
  std::ofstream(Path(name), std::ios::binary) << content;
}

std::string PackdeskTest::ReadFile(const std::string& name) {
  std::ifstream in(Path(name), std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

void PackdeskTest::SetStamp(const std::string& name, int year, int month, int day, int hour,
                            int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // Lets mktime decide whether daylight saving time applied on that date, so that Stamp reads back
  // the same local time.
  tm.tm_isdst = -1;
  utimbuf times{};
  times.actime = times.modtime = std::mktime(&tm);
  ASSERT_EQ(::utime(Path(name).c_str(), &times), 0) << name;
}

std::string PackdeskTest::Stamp(const std::string& name) {
  struct stat info {};
  // A text no date can equal, so a comparison fails readably when the file cannot be examined.
  if (::stat(Path(name).c_str(), &info) != 0) return "missing";
  std::tm tm{};
  localtime_r(&info.st_mtime, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return text;
}

// Searches from the oldest screen on. The live screen comes last because the host saves screens
// only when a key is asked for, and output after that exists only in the machine.
std::optional<Screenshot> PackdeskTest::Shown(int row, int column, const std::string& text) const {
  for (const Screenshot& screen : host.screens) {
    if (screen.Text(row, column, static_cast<int>(text.size())) == text) return screen;
  }
  if (machine_) {
    Screenshot last = Screenshot::Take(*machine_);
    if (last.Text(row, column, static_cast<int>(text.size())) == text) return last;
  }
  return std::nullopt;
}

std::vector<std::string> PackdeskTest::Listing() const {
  return scratch_->Names();
}

// Split at blanks, the sizes are tokens 3 and 5, the places the scan takes them from.
std::string SizeLine(const std::string& before, const std::string& after) {
  return "Passage de " + before + " \x85 " + after + " octets.";
}

std::string GainLine(const std::string& reduction, const std::string& percentage) {
  return "Gain: " + reduction + " octets " + percentage + " sur le fichier d'origine.";
}

std::string OverlayLine(const std::string& counted, const std::string& expected) {
  return "Sa taille est de " + counted + " octets mais son en-tete en annonce " + expected +
         " octets.";
}

// Only lengthens: a text already longer than the length comes back uncut.
std::string Pad(const std::string& text, size_t length) {
  std::string padded = text;
  if (padded.size() < length) padded.append(length - padded.size(), ' ');
  return padded;
}

}  // namespace packdesk::test
