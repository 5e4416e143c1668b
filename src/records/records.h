#pragma once
// The record files: the best score and its holder's name, in two small files
// in the working directory.

namespace records {

// read_file: loads game::max and game::name, creating a missing file first.
void read_file();
// write_file: stores game::grade as the best score and game::name; false when
// the record could not be stored.
bool write_file();

}  // namespace records
