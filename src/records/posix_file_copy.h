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

}  // namespace records
