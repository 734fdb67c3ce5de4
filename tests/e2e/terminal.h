// A user's terminal for end-to-end tests: runs an installed program on a pseudo-terminal of
// 80x25, types keys into it, and reads the screen back through a terminal emulator.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace e2e {

// One cell as the user sees it, with its colours as a DOS attribute would name them.
struct SeenCell {
  std::string text;  // the glyph, UTF-8 ("" shows as a blank)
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
  // Reads output until the screen holds `text` somewhere; false on time-out.
  bool WaitFor(const std::string& text, std::chrono::milliseconds timeout);
  // Waits for the program's end and returns its exit status (-1 on time-out, which kills it).
  int WaitExit(std::chrono::milliseconds timeout);

  // Row r (1-based) as text, trailing blanks removed.
  std::string Row(int r) const;
  // Rows from..to joined with newlines, each trailing-blank-trimmed: the picture a test checks.
  std::string Rows(int from, int to) const;
  SeenCell Cell(int r, int c) const;
  int CursorRow() const;  // 1-based
  int CursorColumn() const;
  bool CursorVisible() const { return cursor_visible_; }
  int bells() const { return bells_; }
  // Everything the program wrote, as raw bytes.
  const std::string& output() const { return output_; }

 private:
  friend struct TerminalCallbacks;
  void Pump(int wait_ms);
  static void OnOutput(const char* s, size_t len, void* user);

  int rows_, columns_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int master_ = -1;
  pid_t pid_ = -1;
  bool cursor_visible_ = true;
  int bells_ = 0;
  std::string output_;
};

// The build installed once into a temporary prefix; its bin directory.
std::string InstalledBin();

// A fresh scratch directory for one test, removed at its end.
class Scratch {
 public:
  Scratch();
  ~Scratch();
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  std::string path_;
};

}  // namespace e2e
