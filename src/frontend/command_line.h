#pragma once
// The two options the program answers without starting the game.

namespace frontend {

enum class Request {
  play,     // start the game, as without arguments
  help,     // --help: print the usage and end
  version,  // --version: print the name and version and end
};

// The first --help or --version among the arguments decides; every other
// argument is ignored.
Request read_command_line(int argc, const char* const argv[]);

// The usage that --help prints, GBK text in Chinese or in English.
const char* usage_text(bool chinese);

}  // namespace frontend
