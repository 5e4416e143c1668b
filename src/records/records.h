#pragma once
// The record files: the best score and its holder's name, in two small files
// in the working directory.

#include <string>

namespace records {

// read_file: loads game::max and game::name, creating a missing file first.
void read_file();
// write_file: stores game::grade as the best score and game::name; false when
// the record could not be stored.
bool write_file();

// game::name as it may be shown: never more than its 50 bytes, with control
// bytes and bytes that are no valid GBK replaced by a visible stand-in, so a
// name file cannot send anything raw to the terminal.
std::string shown_name();

}  // namespace records
