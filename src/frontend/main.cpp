// The program entry: answers --help and --version, or opens the console, runs
// the game's screens, and hands the terminal back whatever way the program ends.

#include <cstdio>
#include <string>

#include "console/console.h"
#include "console/plain_text.h"
#include "console/platform.h"
#include "frontend/command_line.h"
#include "frontend/flow.h"
#include "gbk/gbk.h"

int main(int argc, char** argv) {
  switch (frontend::read_command_line(argc, argv)) {
    case frontend::Request::help:
      return con::write_plain_text(frontend::usage_text(con::locale_is_chinese())) ? 0 : 1;
    case frontend::Request::version:
      return con::write_plain_text(GBK("yunjie (云阶叠星谣) " YUNJIE_VERSION "\n")) ? 0 : 1;
    case frontend::Request::play:
      break;
  }
  std::string error;
  auto backend = con::open_platform_console(error);
  if (!backend) {
    std::fprintf(stderr, "yunjie: %s\n", error.c_str());
    return 1;
  }
  con::attach(backend.get());
  const int code = frontend::run_program();
  con::flush();
  con::attach(nullptr);  // the console is left with the last screen
  backend.reset();       // and hands the terminal back
  return code;
}
