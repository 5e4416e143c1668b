/*
 * Translates line ends byte by byte over stdio; both counts are of bytes in memory, not in the
 * file.
 */
#include "records/line_ends.h"

namespace records {

namespace {
constexpr int kCarriageReturn = 0x0D;
constexpr int kLineFeed = 0x0A;
}  // namespace

bool write_translated(std::FILE* file, const unsigned char* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (bytes[i] == kLineFeed && std::putc(kCarriageReturn, file) == EOF) return false;
    if (std::putc(bytes[i], file) == EOF) return false;
  }
  return std::ferror(file) == 0;
}

std::size_t read_translated(std::FILE* file, unsigned char* bytes, std::size_t count) {
  std::size_t got = 0;
  while (got < count) {
    // Kept as int so that EOF stays distinct from a 0xFF data byte.
    int byte = std::getc(file);
    if (byte == EOF) break;
    if (byte == kCarriageReturn) {
      // At the end of the file this gives EOF, and the 0x0D is stored as data.
      const int next = std::getc(file);
      if (next == kLineFeed)
        byte = kLineFeed;
      else if (next != EOF)
        std::ungetc(next, file);  // a lone 0x0D is data; what follows it is read next
    }
    bytes[got++] = static_cast<unsigned char>(byte);
  }
  return got;
}

}  // namespace records
