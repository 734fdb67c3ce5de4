// SPDX-License-Identifier: MIT
// A user's terminal for end-to-end tests: runs an installed program on a pseudo-terminal (80x25
// unless told otherwise, and resizable), types keys into it, and reads the screen back through a
// terminal emulator.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/scratch_dir.h"
#include "tests/support/vterm_screen.h"

namespace e2e {

// One cell as the user sees it, with its colours as a DOS attribute would name them.
struct SeenCell {
  std::string text;    // the glyph, UTF-8 (a blank is " ")
  int foreground = 7;  // 0-15 in DOS order (1 blue, 4 red, 7 light grey, 12 light red, 15 white)
  int background = 0;  // 0-15 in DOS order
  bool blink = false;
  bool bold = false;
  bool reverse = false;
  bool underline = false;
};

class Terminal {
 public:
  Terminal(int rows = 25, int columns = 80);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Starts argv[0] (a path) in directory `dir` with the extra environment variables.
  void Start(const std::vector<std::string>& argv, const std::string& dir,
             const std::map<std::string, std::string>& env = {});
  // Sends bytes as typed keys.
  void Type(const std::string& bytes);
  // The user resizes the terminal: what the program wrote so far is read at the old size, then
  // the emulator and the pseudo-terminal take the new one, and the program gets SIGWINCH.
  void Resize(int rows, int columns);
  // Reads output until the screen holds `text` somewhere; false on time-out.
  bool WaitFor(const std::string& text, std::chrono::milliseconds timeout);
  // Reads output until the cursor stands at row r, column c and is shown; false on time-out.
  bool WaitForCursor(int r, int c, std::chrono::milliseconds timeout);
  // Waits for the program's end and returns its exit status (-1 on time-out, which kills it).
  int WaitExit(std::chrono::milliseconds timeout);

  // Row r (1-based) as text, trailing blanks removed.
  std::string Row(int r) const;
  // Rows from..to joined with newlines, each trailing-blank-trimmed: the picture a test checks.
  std::string Rows(int from, int to) const;
  SeenCell Cell(int r, int c) const;
  int CursorRow() const;  // 1-based
  int CursorColumn() const;
  bool CursorVisible() const { return screen_.cursor_visible(); }
  // Where the cursor stood the last time the program showed it (1-based; 0 before that). A
  // program that leaves a painted row gives the shell's prompt the next line, so this is where
  // it put its cursor, not where the terminal's cursor ends up.
  int ShownCursorRow() const { return screen_.shown_cursor_row() + 1; }
  int ShownCursorColumn() const { return screen_.shown_cursor_col() + 1; }
  // Every row numbered, for failure messages.
  std::string Screen() const;
  // The rows that scrolled off the top, oldest first, trailing blanks removed.
  const std::vector<std::string>& ScrolledOff() const { return screen_.scrolled_off(); }
  int bells() const { return screen_.bells(); }
  // Everything the program wrote, as raw bytes.
  const std::string& output() const { return output_; }

 private:
  void Pump(int wait_ms);

  int rows_, columns_;
  testsupport::VtermScreen screen_;
  int master_ = -1;
  pid_t pid_ = -1;
  std::string output_;
};

// Succeeds when the rows from `first` on read as the picture: one line per row, each ended by a
// line end (the last one may go without), trailing blanks trimmed. A picture's first line end is
// dropped, so that a raw string literal can start on a line of its own; a picture whose first
// row is blank therefore starts with two. Else tells the rows that differ and shows the screen.
::testing::AssertionResult ShowsRows(const Terminal& terminal, int first,
                                     const std::string& picture);

// Succeeds when the cell shows a DOS attribute's look as a colour terminal draws it: foreground
// (bits 0-3), background (bits 4-6) and blink (bit 7); on a blank cell only the background.
::testing::AssertionResult HasAttribute(const Terminal& terminal, int row, int column,
                                        int attribute);

// The build installed once: by the ctest fixture e2e_installed, or else into a temporary prefix
// of this process; its bin directory.
std::string InstalledBin();
// The environment of a user's shell whose search path is `bin`, then /usr/bin and /bin, with
// colours and no interpreter named by COMSPEC (the front end then takes the one beside it).
std::map<std::string, std::string> UserEnvironment(const std::string& bin);

// A program run without a terminal: no controlling terminal, standard input a pipe that gets
// `input` after `input_delay` and is then closed, standard output and error collected.
struct HeadlessRun {
  int status = -1;  // exit status; -1 on time-out (the program is killed)
  std::string out;
  std::string err;
};
HeadlessRun RunHeadless(const std::vector<std::string>& argv, const std::string& dir,
                        const std::map<std::string, std::string>& env, const std::string& input,
                        std::chrono::milliseconds timeout,
                        std::chrono::milliseconds input_delay = std::chrono::milliseconds(0));

// A file's modification time, and setting it (seconds since the epoch).
std::time_t ModificationTime(const std::string& path);
void SetModificationTime(const std::string& path, std::time_t when);
// A local time as seconds since the epoch.
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second);
// The hidden/system/archive record that the DOS layer keeps in the user.DOSATTRIB extended
// attribute ("0x21"), or none when the file has no record.
std::optional<std::string> DosAttributeRecord(const std::string& path);
void SetDosAttributeRecord(const std::string& path, const std::string& record);
// The owner's write permission, which is the DOS read-only bit's host form.
bool Writable(const std::string& path);
void SetWritable(const std::string& path, bool writable);

}  // namespace e2e
