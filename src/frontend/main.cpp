// The program entry: opens the console, runs the game's screens, and hands
// the terminal back whatever way the program ends.

#include <cstdio>
#include <string>

#include "console/console.h"
#include "console/platform.h"
#include "frontend/flow.h"

int main() {
  std::string error;
  auto backend = con::open_platform_console(con::screen(), error);
  if (!backend) {
    std::fprintf(stderr, "yunjie: %s\n", error.c_str());
    return 1;
  }
  con::attach(backend.get());
  const int code = frontend::run_program();
  con::flush();
  backend.reset();  // hands the terminal back while the screen copy still shows the last screen
  con::attach(nullptr);
  return code;
}
