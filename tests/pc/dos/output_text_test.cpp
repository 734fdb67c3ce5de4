// SPDX-License-Identifier: MIT
// What a program writes to standard output crosses to the host as text: code page 437 becomes
// UTF-8, CR LF BEL BS TAB stay controls, every other control byte shows as its glyph, and a
// full non-blocking pipe is waited out. A failed write maps to the run-time error that ends it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "dos_fixture.h"
#include "pc/dos/files.h"
#include "pc/dos/output_failure.h"
#include "pc/host/stdio_host.h"

namespace pc::dos {
namespace {

using namespace std::chrono_literals;

std::span<const uint8_t> Bytes(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

std::string Printable(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    auto b = static_cast<uint8_t>(c);
    char hex[8];
    std::snprintf(hex, sizeof hex, b < 0x20 || b >= 0x7F ? "\\x%02X" : "%c", b);
    out += hex;
  }
  return out;
}

struct ControlCase {
  uint8_t byte;
  const char* shown;  // UTF-8 as it reaches the host
};

// The controls DOS's console acts on stay controls; the others, 7Fh too, are their glyphs.
constexpr ControlCase kControls[] = {
    {.byte = 0x07, .shown = "\x07"},   {.byte = 0x08, .shown = "\x08"},
    {.byte = 0x09, .shown = "\x09"},   {.byte = 0x0A, .shown = "\x0A"},
    {.byte = 0x0D, .shown = "\x0D"},   {.byte = 0x00, .shown = " "},
    {.byte = 0x01, .shown = "\u263A"}, {.byte = 0x0B, .shown = "\u2642"},
    {.byte = 0x0C, .shown = "\u2640"}, {.byte = 0x0E, .shown = "\u266B"},
    {.byte = 0x1A, .shown = "\u2192"}, {.byte = 0x1B, .shown = "\u2190"},
    {.byte = 0x1F, .shown = "\u25BC"}, {.byte = 0x7F, .shown = "\u2302"},
    {.byte = 0x9B, .shown = "\u00A2"},  // the 8-bit CSI byte is ¢ here
};

// True when the text holds a control byte other than the kept ones, or DEL, or a C1 control.
bool HoldsForeignControl(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    auto b = static_cast<uint8_t>(text[i]);
    if ((b < 0x20 && b != 0x07 && b != 0x08 && b != 0x09 && b != 0x0A && b != 0x0D) || b == 0x7F) {
      return true;
    }
    if (b == 0xC2 && i + 1 < text.size() && static_cast<uint8_t>(text[i + 1]) < 0xA0) return true;
  }
  return false;
}

class OutputText : public test::DosTest {
 protected:
  // Writes the bytes through DOS standard output into the descriptor; the DOS count.
  uint16_t WriteThrough(int fd, std::string_view bytes) {
    host_.standard_handles[1] = fd;
    uint16_t count = 0;
    EXPECT_TRUE(Write(kStdOut, Bytes(bytes), count).ok());
    host_.standard_handles[1] = -1;
    return count;
  }
  // What the DOS write of the bytes gives in a file.
  std::string IntoFile(std::string_view bytes) {
    int fd = ::open("out.txt", O_CREAT | O_WRONLY | O_TRUNC, 0644);
    EXPECT_EQ(WriteThrough(fd, bytes), bytes.size());
    ::close(fd);
    return FileText("out.txt");
  }
  // What the DOS write of the bytes gives in a pipe.
  std::string IntoPipe(std::string_view bytes) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    EXPECT_EQ(WriteThrough(fds[1], bytes), bytes.size());
    ::close(fds[1]);
    return ReadAll(fds[0]);
  }
  // What the console of a program without a terminal shows for the bytes.
  std::string OnHeadlessConsole(std::string_view bytes) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    int saved = ::dup(STDOUT_FILENO);
    ::dup2(fds[1], STDOUT_FILENO);
    StdioHost().WriteConsole(bytes);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    ::close(fds[1]);
    return ReadAll(fds[0]);
  }
  static std::string ReadAll(int fd) {
    std::string all;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) all.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    return all;
  }
};

TEST_F(OutputText, ControlBytesCrossAsTextToAFileAPipeAndTheConsole) {
  for (const ControlCase& c : kControls) {
    std::string written = std::string("<") + static_cast<char>(c.byte) + ">";
    std::string wanted = std::string("<") + c.shown + ">";
    EXPECT_EQ(IntoFile(written), wanted) << "file, byte " << Printable(written);
    EXPECT_EQ(IntoPipe(written), wanted) << "pipe, byte " << Printable(written);
    EXPECT_EQ(OnHeadlessConsole(written), wanted) << "console, byte " << Printable(written);
  }
}

TEST_F(OutputText, NoByteOfAnyTextStartsAnEscapeSequence) {
  std::string every;
  for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
  std::string hostile =
      "Y\x1b[2J.EXE X\x1b]2;PWNED\x07.EXE \x9b"
      "31m";
  for (const std::string& text : {every, hostile}) {
    for (const std::string& shown : {IntoFile(text), IntoPipe(text), OnHeadlessConsole(text)}) {
      EXPECT_FALSE(HoldsForeignControl(shown)) << Printable(shown);
    }
  }
  // The count is of DOS bytes, however long their UTF-8 form.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  EXPECT_EQ(WriteThrough(fds[1], hostile), hostile.size());
  ::close(fds[1]);
  ReadAll(fds[0]);
}

TEST_F(OutputText, AFullNonBlockingPipeIsWaitedForAndEveryByteArrives) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::fcntl(fds[1], F_SETPIPE_SZ, 4096);
  ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
  std::string line = "not compressed - PROG\x1b.EXE\r\n";
  std::string text;
  while (text.size() + line.size() <= 60000) text += line;
  std::string wanted;
  for (size_t i = 0; i < text.size() / line.size(); ++i) {
    wanted += "not compressed - PROG\u2190.EXE\r\n";
  }
  std::string arrived;
  std::thread reader([&] {  // a slow reader: a little at a time, with pauses
    char buffer[512];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) {
      arrived.append(buffer, static_cast<size_t>(n));
      std::this_thread::sleep_for(200us);
    }
  });
  uint16_t count = WriteThrough(fds[1], text);
  ::close(fds[1]);
  reader.join();
  ::close(fds[0]);
  EXPECT_EQ(count, text.size());
  EXPECT_EQ(arrived.size(), wanted.size());
  EXPECT_TRUE(arrived == wanted);
}

TEST(OutputFailure, HostErrorsGiveTheRunTimeErrorOfAFailedWrite) {
  struct Case {
    int host_error;
    uint8_t code;
  };
  const Case cases[] = {
      {.host_error = ENOSPC, .code = 101}, {.host_error = EDQUOT, .code = 101},
      {.host_error = EFBIG, .code = 101},  {.host_error = EBADF, .code = 6},
      {.host_error = EACCES, .code = 5},   {.host_error = EIO, .code = 160},    // write fault
      {.host_error = EPIPE, .code = 160},  {.host_error = EROFS, .code = 150},  // write-protected
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OutputRunTimeError(c.host_error), c.code) << "errno " << c.host_error;
  }
  EXPECT_EQ(OutputFailureNotice("PACKDESK", 101), "PACKDESK: write error 101 on standard output");
}

}  // namespace
}  // namespace pc::dos
