// SPDX-License-Identifier: MIT
#include "lister/output.h"

#include <algorithm>
#include <span>
#include <string>

#include "lister/critical_error.h"
#include "pc/dos/files.h"
#include "pc/dos/output_failure.h"
#include "pc/dos/process.h"

namespace pakscan {

TextStream Out;

namespace {

constexpr size_t kBufferBytes = 32 * 1024;  // collected output handed to DOS in one write
constexpr size_t kMaxWrite = 0xFFFF;        // function 40h: CX bytes at most
constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

void TextStream::Bind(uint16_t handle) {
  handle_ = handle;
  bound_ = true;
  buffer_.clear();
  // Only the console shows each write at once; a pipe is a device too, but is buffered.
  constexpr uint16_t kConsole = pc::dos::kDevIsDevice | pc::dos::kDevConsoleOutput;
  uint16_t info = 0;
  // Both bits must be set for direct writes; a handle whose device information cannot be had is
  // buffered.
  buffered_ = !pc::dos::GetDeviceInfo(handle, info).ok() || (info & kConsole) != kConsole;
  if (buffered_) buffer_.reserve(kBufferBytes);
}

void TextStream::Write(std::string_view text) {
  if (!bound_) return;
  if (!buffered_) {
    Deliver(text);
    return;
  }
  buffer_.append(text);
  // The text is appended whole before the test, so the buffer may pass the limit: 100 bytes added
  // to 32700 send 32800.
  if (buffer_.size() >= kBufferBytes) Flush();
}

void TextStream::WriteLine(std::string_view text) {
  if (!buffered_) {
    // Text and line end are joined so that the console gets the line in one DOS write, not two.
    Write(std::string(text).append(kLineEnd));
    return;
  }
  Write(text);
  Write(kLineEnd);
}

void TextStream::Flush() {
  if (!bound_ || buffer_.empty()) return;
  Deliver(buffer_);
  buffer_.clear();
}

void TextStream::Close() {
  Flush();
  bound_ = false;
}

// Sends the text in pieces that fit the 16-bit count: 70000 bytes go as 65535 and then 4465.
void TextStream::Deliver(std::string_view text) {
  while (!text.empty()) {
    size_t piece = std::min(text.size(), kMaxWrite);
    uint16_t written = 0;
    auto bytes = std::span(reinterpret_cast<const uint8_t*>(text.data()), piece);
    pc::dos::Status status = pc::dos::Write(handle_, bytes, written);
    if (!status.ok()) {
      Fail(status.error() == pc::dos::Error::kHandleDiskFull ? pc::dos::kRunTimeDiskFull
                                                             : RunTimeError(status));
    }
    // DOS reports a full disk as a successful write with a short count, so the status alone does
    // not show it.
    if (written < piece) Fail(pc::dos::kRunTimeDiskFull);
    text.remove_prefix(piece);
  }
}

void TextStream::Fail(uint8_t code) {
  // Terminate comes back to PakscanMain as an exit code, and Close is called there. Unbinding and
  // emptying the buffer first keeps that Close from writing to the failed handle again.
  bound_ = false;
  buffer_.clear();
  std::string notice = pc::dos::OutputFailureNotice("PAKSCAN", code) + "\r\n";
  uint16_t written = 0;
  // Written directly, not through Deliver, so a failure here cannot lead back into Fail; the
  // result is ignored.
  pc::dos::Write(pc::dos::kStdErr,
                 std::span(reinterpret_cast<const uint8_t*>(notice.data()), notice.size()),
                 written);
  pc::dos::Terminate(code);
}

void OpenOutput() {
  Out.Bind(pc::dos::kStdOut);
}

}  // namespace pakscan
