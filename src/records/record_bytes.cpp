#include "records/record_bytes.h"

namespace records {

namespace {
constexpr char kCarriageReturn = 0x0D;
constexpr char kLineFeed = 0x0A;
}  // namespace

std::string score_bytes(std::int32_t score) {
  const auto bits = static_cast<std::uint32_t>(score);
  std::string bytes;
  // The cast keeps the low 8 bits of each shift: 258 gives 02 01 00 00.
  for (std::size_t i = 0; i < kScoreBytes; ++i) bytes += static_cast<char>(bits >> (8 * i));
  return bytes;
}

std::string translated(const std::string& bytes) {
  std::string file;
  for (char byte : bytes) {
    if (byte == kLineFeed) file += kCarriageReturn;
    file += byte;
  }
  return file;
}

std::size_t read_translated(const std::string& file, unsigned char* bytes, std::size_t count) {
  std::size_t got = 0;
  for (std::size_t i = 0; i < file.size() && got < count; ++i) {
    // A 0x0D that ends the contents has no successor and stays data.
    if (file[i] == kCarriageReturn && i + 1 < file.size() && file[i + 1] == kLineFeed) ++i;
    bytes[got++] = static_cast<unsigned char>(file[i]);
  }
  return got;
}

bool tail_changes_reading(const std::string& written, const std::string& file) {
  return !written.empty() && written.back() == kCarriageReturn && file.size() > written.size() &&
         file[written.size()] == kLineFeed;
}

std::int32_t score_over(const std::string& file, std::int32_t base) {
  unsigned char bytes[kScoreBytes];
  const std::size_t got = read_translated(file, bytes, kScoreBytes);
  auto bits = static_cast<std::uint32_t>(base);
  // Bytes from `got` on keep those of `base`: a lone 0x05 over 0x0102 gives 0x0105.
  for (std::size_t i = 0; i < got; ++i)
    bits = (bits & ~(std::uint32_t{0xFF} << (8 * i))) | (std::uint32_t{bytes[i]} << (8 * i));
  return static_cast<std::int32_t>(bits);
}

}  // namespace records
