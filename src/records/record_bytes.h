#pragma once
// The record files' bytes, apart from any file: the score's byte order, and
// the text-mode line-end translation, done by our own code so that the files
// hold the same bytes on every platform. On writing, a byte 0x0A is stored as
// 0x0D 0x0A; on reading, 0x0D directly followed by 0x0A is the one byte 0x0A.
// Every other byte, a lone 0x0D and 0x1A included, is data.

#include <cstddef>
#include <cstdint>
#include <string>

namespace records {

constexpr std::size_t kScoreBytes = 4;
constexpr std::size_t kNameBytes = 50;

// The score as the file holds it before translation: 32-bit signed,
// little-endian.
std::string score_bytes(std::int32_t score);

// `bytes` as a file holds them: every 0x0A stored as 0x0D 0x0A.
std::string translated(const std::string& bytes);

// Reads up to `count` bytes from the start of a file's contents, translated
// back; returns how many were read (fewer when the file is shorter).
std::size_t read_translated(const std::string& file, unsigned char* bytes, std::size_t count);

// Whether the bytes of `file` beyond the first `written.size()`, kept after
// `written` put over its start, would change what `written` reads as: only
// when `written` ends in a 0x0D and the kept byte after it is 0x0A, which
// would read as one 0x0A with it. `file` holds at least the byte after.
bool tail_changes_reading(const std::string& written, const std::string& file);

// The score that a file's contents load over `base`: its bytes replace the
// low bytes of `base`, lowest first, as many as the file holds, up to 4.
std::int32_t score_over(const std::string& file, std::int32_t base);

}  // namespace records
