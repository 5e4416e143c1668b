#pragma once
// The platform's own console, as the program entry needs it. Implemented
// once per platform (posix/, win32/, web/).

#include <memory>
#include <string>

#include "console/backend.h"

namespace con {

// Opens the real console for the game: puts the terminal into game mode and
// owns putting it back, on every way out (the returned object's destruction,
// a fatal signal, a suspend). Returns nullptr and an explanation when the
// program cannot run here (standard output is not a terminal, say). The
// screen copy reaches the console through the layer only (Backend).
std::unique_ptr<Backend> open_platform_console(std::string& error);

}  // namespace con
