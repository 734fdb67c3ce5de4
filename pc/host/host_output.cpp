// SPDX-License-Identifier: MIT
#include "pc/host/host_output.h"

#include <poll.h>

#include <cerrno>

#include "pc/hostfs/host_files.h"

namespace pc {

bool RetryWrite(int fd, int error) {
  if (error == EINTR) return true;
  if (error != EAGAIN && error != EWOULDBLOCK) return false;
  pollfd ready{fd, POLLOUT, 0};
  // No timeout is set. A poll that fails for another reason also ends the wait, and the write is
  // then tried again.
  while (::poll(&ready, 1, -1) < 0 && errno == EINTR) {
  }
  return true;
}

size_t WriteOut(int fd, std::string_view bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = hostfs::Write(fd, bytes.data() + sent, bytes.size() - sent);
    // RetryWrite refuses an error before it makes any host call, so errno still holds the write's
    // own reason when the loop ends.
    if (n < 0 && RetryWrite(fd, errno)) continue;
    if (n == 0) errno = EIO;  // nothing taken and no reason given
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  return sent;
}

}  // namespace pc
