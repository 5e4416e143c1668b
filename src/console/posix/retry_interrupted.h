#pragma once
// Calls a system call again while a signal handler interrupts it (EINTR):
// the handlers of the resize and of the continue after a stop are installed
// without SA_RESTART, so that they end a wait for keys, and every other call
// that can be interrupted must go on. Async-signal-safe: the signal handlers
// use it.

#include <cerrno>

namespace con {

template <typename Call>
auto retry_interrupted(Call call) {
  auto result = call();
  while (result == -1 && errno == EINTR) result = call();
  return result;
}

}  // namespace con
