#pragma once
// Writes all bytes to a file descriptor, going on after interruptions by a
// signal and giving up on an error. Async-signal-safe: the signal handlers use it.

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace con {

inline void write_all(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
}

}  // namespace con
