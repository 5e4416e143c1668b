#pragma once
// The record files: the best score and its holder's name, in two small files
// in the working directory.
//
// game::name holds the name file's 50 bytes exactly as read, so when that file
// has no zero byte game::name has none either: never print it as a C string or
// read it beyond its 50 bytes. Show it through shown_name().

#include <string>

namespace records {

// read_file: loads game::max and game::name, creating a missing file first.
void read_file();
// write_file: stores game::grade as the best score and game::name; false when
// the record could not be stored.
bool write_file();

// game::name as it may be shown: never more than its 50 bytes, with control
// bytes and bytes that are no valid GBK replaced by "?", so a name file cannot
// send anything raw to the terminal.
std::string shown_name();

}  // namespace records
