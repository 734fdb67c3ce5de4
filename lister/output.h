// SPDX-License-Identifier: MIT
// The lister's one output stream `Out`, bound to DOS standard output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pakscan {

// Text output to a DOS handle. On a character device (the console) each write is shown at once;
// on a file or a pipe the text is collected and handed to DOS in large pieces. A failed write
// ends the program with its run-time error code and a one-line notice on standard error.
class TextStream {
 public:
  void Bind(uint16_t handle);
  void Write(std::string_view text);
  // The text followed by CR LF.
  void WriteLine(std::string_view text);
  // Hands everything collected so far to DOS.
  void Flush();
  // Flushes and unbinds; later writes go nowhere.
  void Close();

 private:
  void Deliver(std::string_view text);
  [[noreturn]] void Fail(uint8_t code);

  uint16_t handle_ = 0;
  bool bound_ = false;
  bool buffered_ = false;
  std::string buffer_;
};

extern TextStream Out;

// Binds `Out` to standard output.
void OpenOutput();

}  // namespace pakscan
