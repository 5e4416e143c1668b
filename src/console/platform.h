#pragma once
// The platform's own console and files, as the program entry and the record
// files need them. Implemented once per platform (posix/, win32/).

#include <cstdio>
#include <memory>
#include <string>

#include "console/backend.h"

namespace con {

class ScreenModel;

// Opens the real console for the game: puts the terminal into game mode and
// owns putting it back, on every way out (the returned object's destruction,
// a fatal signal, a suspend). Returns nullptr and an explanation when the
// program cannot run here (standard output is not a terminal, say).
std::unique_ptr<Backend> open_platform_console(ScreenModel& screen, std::string& error);

// A file name given in GBK, in the form the platform's file functions take
// (the locale's encoding on POSIX, GBK itself on Windows).
std::string native_file_name(const std::string& gbk_name);

// Pushes a written file's data to the disk; false when that fails.
bool flush_to_disk(std::FILE* file);

}  // namespace con
