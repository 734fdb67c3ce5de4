// SPDX-License-Identifier: MIT
// The child program of the program-execution tests. The first argument picks what it does:
//   say WORDS...    writes the words, blank-separated, and a line end
//   part WORDS...   the same without the line end
//   hex HEX         writes the bytes the hex digits spell, then a line end
//   readline        reads one line of input and writes "got[LINE]"
//   quiet           reads nothing, waits a moment, writes "done"
//   lines N         writes "line 1" to "line N"
//   args WORDS...   writes each argument in brackets, one a line
//   exit N          ends with exit code N
//   query cpr|da    asks the terminal for the cursor position or its attributes, writes the answer
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Write(std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
    if (n <= 0) std::exit(2);
    text.remove_prefix(static_cast<size_t>(n));
  }
}

std::string Join(int argc, char** argv, int from) {
  std::string text;
  for (int i = from; i < argc; ++i) {
    if (i > from) text += ' ';
    text += argv[i];
  }
  return text;
}

std::string FromHex(std::string_view hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  }
  return bytes;
}

// The terminal's answer to a query, read in raw mode up to its final byte; ESC shown as "^[".
std::string Ask(std::string_view query, char final_byte) {
  termios normal{};
  ::tcgetattr(STDIN_FILENO, &normal);
  termios raw = normal;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  Write(query);
  std::string answer;
  char c = 0;
  pollfd in{STDIN_FILENO, POLLIN, 0};
  while (c != final_byte && ::poll(&in, 1, 2000) == 1 && ::read(STDIN_FILENO, &c, 1) == 1) {
    answer += c == '\x1b' ? std::string("^[") : std::string(1, c);
  }
  ::tcsetattr(STDIN_FILENO, TCSANOW, &normal);
  return answer;
}

}  // namespace

int main(int argc, char** argv) {
  std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "say") {
    Write(Join(argc, argv, 2) + "\n");
  } else if (mode == "part") {
    Write(Join(argc, argv, 2));
  } else if (mode == "hex" && argc > 2) {
    Write(FromHex(argv[2]) + "\n");
  } else if (mode == "readline") {
    std::string line;
    char c;
    while (::read(STDIN_FILENO, &c, 1) == 1 && c != '\n') line += c;
    Write("got[" + line + "]\n");
  } else if (mode == "toend") {
    std::string all;
    char c;
    while (::read(STDIN_FILENO, &c, 1) == 1) all += c == '\n' ? '|' : c;
    Write("read[" + all + "] to the end\n");
  } else if (mode == "quiet") {
    ::usleep(20'000);
    Write("done\n");
  } else if (mode == "lines" && argc > 2) {
    std::string out;
    for (int i = 1, n = std::atoi(argv[2]); i <= n; ++i) out += "line " + std::to_string(i) + "\n";
    Write(out);
  } else if (mode == "args") {
    for (int i = 2; i < argc; ++i) Write("[" + std::string(argv[i]) + "]\n");
  } else if (mode == "exit" && argc > 2) {
    return std::atoi(argv[2]);
  } else if (mode == "query" && argc > 2) {
    bool position = std::string_view(argv[2]) == "cpr";
    Write("answer " + Ask(position ? "\x1b[6n" : "\x1b[c", position ? 'R' : 'c') + "\n");
  } else {
    return 64;
  }
  return 0;
}
