#pragma once
// Copying the tail of a record file into its replacement without holding it
// in memory and without filling in the holes of a sparse file.

#include <sys/types.h>

namespace records {

// Copies the bytes of the regular file `from` at offsets `start` and beyond
// to the same offsets of `to`, and gives `to` the length of `from` when that
// is longer than `start`. Only the data regions are copied where the file
// system tells them (SEEK_DATA, SEEK_HOLE); holes stay holes. False on any
// failure, a file that shrinks meanwhile included.
bool copy_beyond(int from, int to, off_t start);

// The next data region of `fd` at or after `at`, below `end`: [data, hole);
// false when only a hole is left. A file system that cannot tell has all of
// it as data. One sibling per platform: posix_data_regions.cpp asks the file
// system, web_data_regions.cpp (emscripten's, which cannot) does not.
bool next_data_region(int fd, off_t at, off_t end, off_t& data, off_t& hole);

}  // namespace records
