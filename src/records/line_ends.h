#pragma once
// The text-mode line-end translation of the record files, done by our own code
// so that the files hold the same bytes on every platform: on writing, a byte
// 0x0A is stored as 0x0D 0x0A; on reading, 0x0D directly followed by 0x0A is
// the one byte 0x0A. Every other byte, a lone 0x0D and 0x1A included, is data.
// The files themselves are opened in binary mode.

#include <cstddef>
#include <cstdio>

namespace records {

// Writes `count` bytes at the file's position, translated; false when the
// stream reports an error.
bool write_translated(std::FILE* file, const unsigned char* bytes, std::size_t count);

// Reads up to `count` bytes from the file's position, translated; returns how
// many were read (fewer at the end of the file).
std::size_t read_translated(std::FILE* file, unsigned char* bytes, std::size_t count);

}  // namespace records
