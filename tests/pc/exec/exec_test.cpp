// SPDX-License-Identifier: MIT
// Program execution through DOS function 4B00h with a real child on a pseudo-terminal, checked
// on the test machine's screen and type-ahead buffer.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pc/bios/keyboard.h"
#include "pc/bios/video.h"
#include "pc/exec/exec.h"
#include "pc/host/keymap.h"
#include "pc/hw/bda.h"
#include "pc/machine.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/virtual_host.h"

namespace pc::dos {
namespace {

namespace fs = std::filesystem;

// EXEC_CHILD is a macro that must come from the build and name the helper program, as COMMAND_COM
// must for the interpreter's path below.
constexpr const char* kChild = EXEC_CHILD;
constexpr const char* kInterpreter = "\\COMMAND.COM";
// Scan code high, character low. Both Enter keys carry 0x0D and differ only in the high byte, so a
// test that expects 0xE00D back proves that the whole word was restored and not just the
// character.
constexpr uint16_t kKeyO = 0x184F, kKeyN = 0x314E, kEnter = 0x1C0D, kKeypadEnter = 0xE00D;

// Reads and writes the machine's video memory directly, without a copy, so it shows the state at
// the moment of the call. It keeps only a reference: the machine must outlive it.
class Screen {
 public:
  explicit Screen(Machine& m) : m_(m) {}
  // Row and column 1-based, as on the screen.
  std::string Row(int row) const {
    std::string text;
    for (int col = 1; col <= kColumns; ++col) text += static_cast<char>(Cell(row, col)[0]);
    return text;
  }
  std::string Text(int row) const {
    std::string text = Row(row);
    // On an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is
    // the empty string.
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  uint8_t Attr(int row, int col) const { return Cell(row, col)[1]; }
  void Fill(int row, std::string_view text, uint8_t attribute) {
    for (int col = 1; col <= kColumns; ++col) {
      uint8_t* cell = Cell(row, col);
      cell[0] = col <= static_cast<int>(text.size()) ? static_cast<uint8_t>(text[col - 1]) : ' ';
      cell[1] = attribute;
    }
  }
  std::pair<int, int> Cursor() const {
    // The BIOS data area keeps the row in the high byte and the column in the low byte, both from
    // zero: 0x030C becomes {4, 13}.
    uint16_t pos = m_.memory().Read16(bda::kSegment, bda::kCursorPos);
    return {(pos >> 8) + 1, (pos & 0xFF) + 1};
  }

 private:
  uint8_t* Cell(int row, int col) const {
    auto video = m_.memory().Video(m_.DisplaySegment());
    // A cell is two bytes, character then attribute. With 80 columns, row 4, column 1 starts at
    // byte (3 * 80 + 0) * 2 = 480. Row and column must lie on the screen.
    return &video[static_cast<size_t>((row - 1) * kColumns + col - 1) * 2];
  }
  Machine& m_;
};

// Empties the type-ahead buffer; returns what it held.
std::vector<uint16_t> Waiting() {
  std::vector<uint16_t> keys;
  // The read follows a successful peek, so it never has to wait for a key. Since the buffer ends
  // up empty, a check with this function also clears the way for the next case of a loop.
  while (auto key = bios::PeekKeyEnhanced()) {
    keys.push_back(*key);
    bios::ReadKeyEnhanced();
  }
  return keys;
}

void Stuff(const std::vector<uint16_t>& words) {
  for (uint16_t word : words) bios::StoreKey({word, 0});
}

std::string HexOf(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (char c : bytes) {
    // The cast comes before the shift because char may be signed: 0xC3 would otherwise be negative
    // and index outside the table. Hex digits let a test pass control bytes and blanks through the
    // command tail as a single word.
    hex += kDigits[static_cast<uint8_t>(c) >> 4];
    hex += kDigits[static_cast<uint8_t>(c) & 0xF];
  }
  return hex;
}

// A host path as a DOS program would spell it: backslashes and capitals.
std::string DosName(std::string_view path) {
  std::string name(path);
  for (char& c : name)
    c = c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

class ExecTest : public ::testing::Test {
 protected:
  ExecTest() {
    // The interpreter is looked for beside the running program, so this path needs the directory
    // in which COMMAND.COM was built.
    m.program_path = (fs::path(COMMAND_COM).parent_path() / "packdesk").string();
    // The child's directory is on the path so that "/C EXEC_CHILD" can find it by its bare name.
    m.environment["PATH"] = fs::path(kChild).parent_path().string() + ":/usr/bin:/bin";
    for (int row = 1; row <= kRows; ++row) screen.Fill(row, "", kWindow);
  }

  // Places the cursor (1-based) and runs the program with the tail.
  Status Run(std::string_view program, std::string_view tail, int row = 4, int col = 1) {
    bios::SetCursorPosition(0, static_cast<uint8_t>(row - 1), static_cast<uint8_t>(col - 1));
    // A marker that Exec must leave alone when nothing ran; the failure test checks that it is
    // still there.
    exit_code = 0xEE;
    return Exec(program, tail, exit_code);
  }
  Status RunChild(std::string_view tail, int row = 4, int col = 1) {
    return Run(kChild, tail, row, col);
  }

  static constexpr uint8_t kWindow = 0x1B;  // light cyan on blue
  pc::test::VirtualHost host;
  // The order of these members matters: the machine is built on the host and the screen on the
  // machine, and they are destroyed in reverse.
  Machine m{host};
  Screen screen{m};
  uint8_t exit_code = 0;
};

TEST_F(ExecTest, OutputStartsAtTheCursorInTheCellsAttribute) {
  screen.Fill(1, " HEADING", 0x70);
  ASSERT_TRUE(RunChild(" part Hello, world").ok());
  EXPECT_EQ(screen.Text(1), " HEADING");
  EXPECT_EQ(screen.Attr(1, 2), 0x70);
  EXPECT_EQ(screen.Text(3), "");
  EXPECT_EQ(screen.Text(4), "Hello, world");
  for (int col = 1; col <= 12; ++col) EXPECT_EQ(screen.Attr(4, col), kWindow) << "column " << col;
  EXPECT_EQ(screen.Cursor(), std::make_pair(4, 13)) << "the cursor stays where the child left it";

  // The line end that "say" adds moves the cursor to column 1 of the next row, not back to column
  // 30 where the output began.
  ASSERT_TRUE(RunChild(" say second", 10, 30).ok());
  EXPECT_EQ(screen.Row(10).substr(29, 6), "second");
  EXPECT_EQ(screen.Cursor(), std::make_pair(11, 1));
  EXPECT_GT(host.presents, 0);
}

TEST_F(ExecTest, ColoursOfTheChildsOwnChangeOnlyWhatTheyName) {
  screen.Fill(4, "", 0x17);
  // red foreground, reset, bold, reset, red background, reset, reverse
  ASSERT_TRUE(
      RunChild(" hex " + HexOf("\x1b[31mR\x1b[0mP\x1b[1mB\x1b[0m\x1b[41mG\x1b[0m\x1b[7mV")).ok());
  EXPECT_EQ(screen.Text(4), "RPBGV");
  // Each value derives from the starting 0x17: red foreground replaces the low digit (0x14), bold
  // adds 8 to it (0x1F), a red background replaces the high digit (0x47), and reverse swaps the
  // two (0x71). Reset must return to 0x17 and not to a fixed default such as 0x07.
  const uint8_t expected[] = {0x14, 0x17, 0x1F, 0x47, 0x71};
  for (int col = 1; col <= 5; ++col) {
    EXPECT_EQ(screen.Attr(4, col), expected[col - 1]) << "column " << col;
  }
}

TEST_F(ExecTest, Utf8BecomesCodePage437) {
  struct Case {
    std::string_view output;  // what the child writes
    std::string_view cells;   // what video memory holds
  };
  const Case cases[] = {
      {"Fichier compress\xc3\xa9 \xc3\xa0 42 %", "Fichier compress\x82 \x85 42 %"},
      {"\xc3\xaatre", "\x88tre"},
      {"\xe2\x82\xac 5", "? 5"},  // the euro sign has no code page 437 form
      {"x\xe9y", "x?y"},          // a Latin-1 byte is no accented letter
      {"\xff\xfe!",
       "?"
       "?!"},                                    // neither are bytes that never occur in UTF-8
      {"\xe2\x94\x80\xe2\x95\x90", "\xc4\xcd"},  // box drawing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(HexOf(c.output));
    screen.Fill(4, "", kWindow);
    ASSERT_TRUE(RunChild(" hex " + HexOf(c.output)).ok());
    EXPECT_EQ(screen.Text(4), c.cells);
  }
}

TEST_F(ExecTest, PreloadedKeysReachALineReaderAndUnreadOnesComeBack) {
  Stuff({kKeyO, kEnter, kKeyN, kKeypadEnter});
  ASSERT_TRUE(RunChild(" readline").ok());
  EXPECT_EQ(screen.Text(4), "got[O]");
  // The child stops at the first line end, so it uses up O and Enter; the second line must return
  // with its original words.
  EXPECT_EQ(Waiting(), (std::vector<uint16_t>{kKeyN, kKeypadEnter}));
}

// Without a channel for typing, no key can come after the preloaded ones: a child that reads on
// gets the end of its input, whether the keys ended a line or not, rather than waiting for ever.
TEST_F(ExecTest, WithoutTypingTheChildReadsTheEndOfItsInput) {
  // The last case ends without Enter. A terminal in line mode holds back such an unfinished line
  // until it sees an end of file, so N must be delivered first and the end reported after it.
  const struct {
    std::vector<uint16_t> keys;
    std::string read;  // line ends shown as "|"
  } cases[] = {
      {.keys = {}, .read = ""},
      {.keys = {kKeyO, kEnter}, .read = "O|"},
      {.keys = {kKeyO, kEnter, kKeyN}, .read = "O|N"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.read);
    Stuff(c.keys);
    screen.Fill(4, "", kWindow);
    ASSERT_TRUE(RunChild(" toend").ok());
    EXPECT_EQ(screen.Text(4), "read[" + c.read + "] to the end");
    EXPECT_TRUE(Waiting().empty());
  }
}

TEST_F(ExecTest, PreloadedKeysAreNotEchoed) {
  // Whether an echo shows can depend on timing, so one run proves little. The child waits 20 ms
  // before it writes, which gives a stray echo time to reach the screen.
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    Stuff({kKeyO, kEnter, kKeyN});
    ASSERT_TRUE(RunChild(" quiet").ok());
    EXPECT_EQ(screen.Text(4), "done");
    EXPECT_EQ(screen.Text(5), "");
    EXPECT_EQ(Waiting(), (std::vector<uint16_t>{kKeyO, kEnter, kKeyN}));
  }
}

TEST_F(ExecTest, TenThousandLinesLoseNoneOfTheLastLines) {
  ASSERT_TRUE(RunChild(" lines 10000").ok());
  for (int row = 1; row <= 24; ++row) {
    EXPECT_EQ(screen.Text(row), "line " + std::to_string(9976 + row)) << "row " << row;
  }
  EXPECT_EQ(screen.Text(25), "");
  EXPECT_EQ(screen.Cursor(), std::make_pair(25, 1));
}

TEST_F(ExecTest, ScrollingMovesTheWholeScreen) {
  for (int row = 1; row <= kRows; ++row) {
    // The attribute equals the row number, so the checks below can tell that colours moved along
    // with the characters.
    screen.Fill(row, "row " + std::to_string(row), static_cast<uint8_t>(row));
  }
  ASSERT_TRUE(RunChild(" say a", 25, 1).ok());
  for (int row = 1; row <= 23; ++row) {
    EXPECT_EQ(screen.Text(row), "row " + std::to_string(row + 1)) << "row " << row;
    EXPECT_EQ(screen.Attr(row, 1), row + 1) << "row " << row;
  }
  // The child overwrote the first letter of "row 25" with "a", and its line end then scrolled the
  // row up to 24. The new bottom row takes attribute 25, the colour in which the child was
  // writing.
  EXPECT_EQ(screen.Text(24), "aow 25");
  EXPECT_EQ(screen.Text(25), "");
  EXPECT_EQ(screen.Attr(25, 1), 25);
}

TEST_F(ExecTest, TerminalQueriesAreAnswered) {
  ASSERT_TRUE(RunChild(" query cpr", 4, 7).ok());
  // The child asks before it writes anything, so the report names the starting position, row 4 and
  // column 7. The two blanks at the end show that nothing follows the answer.
  EXPECT_EQ(screen.Row(4).substr(6, 16), "answer ^[[4;7R  ");
  screen.Fill(4, "", kWindow);
  ASSERT_TRUE(RunChild(" query da").ok());
  std::string answer = screen.Text(4);
  EXPECT_EQ(answer.substr(0, 11), "answer ^[[?") << answer;
  EXPECT_EQ(answer.back(), 'c') << answer;
}

TEST_F(ExecTest, InterpreterReportsABadCommand) {
  Stuff({kKeyO, kEnter});
  ASSERT_TRUE(Run(kInterpreter, "/C NOSUCHPROGRAM PROG").ok());
  EXPECT_EQ(screen.Text(4), "Bad command or file name");
  EXPECT_EQ(exit_code, kInterpreterNotFound);
  EXPECT_EQ(Waiting(), (std::vector<uint16_t>{kKeyO, kEnter}));
}

TEST_F(ExecTest, ArgumentsArriveLiterally) {
  const testsupport::ScratchDir scratch;
  // The scratch directory is made current so that a shell acting on ">out" would leave its file
  // there, where the last check looks for it.
  const testsupport::InDirectory in_scratch(scratch.path());
  const std::string words = "a;b c|d $HOME `id` x&y >out $NewTmp$.EXE \"q\" 'r' *";
  const std::vector<std::string> expected = {"[a;b]", "[c|d]",  "[$HOME]",        "[`id`]",
                                             "[x&y]", "[>out]", "[$NewTmp$.EXE]", "[\"q\"]",
                                             "['r']", "[*]"};
  // The same words must arrive whichever way the child is started. The last run has doubled
  // blanks, which must not produce empty arguments.
  const std::pair<std::string, std::string> runs[] = {
      {kChild, " args " + words},
      {DosName(kChild), " args " + words},            // backslashes, capitals
      {kInterpreter, "/C EXEC_CHILD args " + words},  // found on PATH as exec_child
      {"c:\\command.com", "/C exec_child  args  " + words},
  };
  for (const auto& [program, tail] : runs) {
    SCOPED_TRACE(program + tail);
    ASSERT_TRUE(Run(program, tail, 1, 1).ok());
    EXPECT_EQ(exit_code, 0);
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(screen.Text(static_cast<int>(i) + 1), expected[i]);
    }
  }
  EXPECT_FALSE(scratch.Exists("out")) << "no shell redirected the output";
}

TEST_F(ExecTest, ExitCodesPassThrough) {
  for (int code : {0, 1, 7, 200, 255}) {
    SCOPED_TRACE("exit code " + std::to_string(code));
    ASSERT_TRUE(RunChild(" exit " + std::to_string(code)).ok());
    EXPECT_EQ(exit_code, code);
    ASSERT_TRUE(Run(kInterpreter, "/C EXEC_CHILD exit " + std::to_string(code)).ok());
    EXPECT_EQ(exit_code, code);
  }
}

TEST_F(ExecTest, TheLongestCommandTailRuns) {
  std::string tail = "/C EXEC_CHILD exit 3";
  // Blanks pad the tail to exactly the longest length allowed; the failure test below covers a
  // tail beyond it.
  tail.resize(kMaxCommandTail, ' ');
  ASSERT_TRUE(Run(kInterpreter, tail).ok());
  EXPECT_EQ(exit_code, 3);
}

TEST_F(ExecTest, FailuresGiveADosErrorAndKeepTheKeys) {
  const testsupport::ScratchDir scratch;
  const fs::path& work = scratch.path();
  const fs::path plain = work / "plain";
  std::ofstream(plain) << "not a program\n";
  // No execute bit is set for anyone, so the file exists but can't be run, which is a different
  // error from a missing one.
  fs::permissions(plain, fs::perms::owner_read | fs::perms::owner_write);

  struct Case {
    std::string label;
    std::string program_path;  // where the running program lives
    std::string program;
    std::string tail;
    Error error;
  };
  // The words before the x's take 18 characters, so the tail is 18 over the limit.
  const std::string too_long = "/C EXEC_CHILD say " + std::string(kMaxCommandTail, 'x');
  // A missing last component is "file not found", a missing directory above it "path not found".
  // The entries that copy m.program_path do so before the loop changes it.
  const Case cases[] = {
      {"tail too long", m.program_path, kInterpreter, too_long, Error::kBadFormat},
      {"no interpreter beside the program", (work / "packdesk").string(), kInterpreter,
       "/C EXEC_CHILD", Error::kFileNotFound},
      {"no running program's path", "", kInterpreter, "/C EXEC_CHILD", Error::kFileNotFound},
      {"no such program", m.program_path, (work / "missing").string(), "", Error::kFileNotFound},
      {"no such directory", m.program_path, (work / "missing" / "prog").string(), "",
       Error::kPathNotFound},
      {"not executable", m.program_path, plain.string(), "", Error::kAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    m.program_path = c.program_path;
    // The keys are stored anew for each case, as Waiting() below takes them out again.
    Stuff({kKeyO, kEnter});
    Status status = Run(c.program, c.tail);
    EXPECT_TRUE(status.carry);
    EXPECT_EQ(status.error(), c.error);
    EXPECT_EQ(exit_code, 0xEE) << "no exit code without a run";
    EXPECT_EQ(Waiting(), (std::vector<uint16_t>{kKeyO, kEnter}));
  }
}

// A host on which the user types: the test writes the typing into a pipe.
class TypingHost : public pc::test::VirtualHost {
 public:
  TypingHost() {
    if (::pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
  }
  ~TypingHost() override {
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  // The host keeps ownership of this read end and closes it in its destructor, so it must live
  // until Exec returns.
  int ChildInput() override { return fds_[0]; }
  void Type(std::string_view bytes) {
    // ASSERT_EQ returns only from this function, so a test goes on after a failed write. The short
    // texts used here fit into the pipe's buffer and can be written before a child exists to read
    // them.
    ASSERT_EQ(::write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

 private:
  int fds_[2];
};

TEST(ExecTyping, TypedKeysGoToTheChildAndUnreadOnesComeBack) {
  TypingHost host;
  Machine m(host);
  Screen screen(m);
  host.Type("hi\rz\xc3\xa9");
  bios::SetCursorPosition(0, 3, 0);
  uint8_t code = 0;
  ASSERT_TRUE(Exec(kChild, " readline", code).ok());
  EXPECT_EQ(screen.Text(4), "got[hi]") << "only what the child writes shows, no echo";
  EXPECT_EQ(screen.Text(5), "") << "keys the child did not read never show";
  // The two UTF-8 bytes of the accented letter come back as one key, 0x0082: scan code zero and
  // the character's code page 437 value.
  EXPECT_EQ(Waiting(), (std::vector<uint16_t>{KeyForByte('z').word, 0x0082}));
}

TEST(ExecTyping, KeysTypedWhileTheChildWritesNeverShowAndComeBack) {
  TypingHost host;
  Machine m(host);
  Screen screen(m);
  // "say" never reads its input, so all four keys, the blank included, must come back in the order
  // typed.
  host.Type("x yz");
  bios::SetCursorPosition(0, 3, 0);
  uint8_t code = 0;
  ASSERT_TRUE(Exec(kChild, " say Passage de 4061 a 475 octets.", code).ok());
  EXPECT_EQ(screen.Text(4), "Passage de 4061 a 475 octets.");
  EXPECT_EQ(screen.Text(5), "");
  std::vector<uint16_t> typed;
  for (char c : std::string("x yz")) typed.push_back(KeyForByte(static_cast<uint8_t>(c)).word);
  EXPECT_EQ(Waiting(), typed);
}

}  // namespace
}  // namespace pc::dos
