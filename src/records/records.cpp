#include "records/records.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/platform.h"
#include "core/game.h"
#include "gbk/gbk.h"
#include "records/line_ends.h"

namespace records {

namespace {

constexpr const char* kScoreFile = GBK("云阶叠星谣记录.txt");     // the best score
constexpr const char* kNameFile = GBK("云阶叠星谣记录名字.txt");  // its holder's name
constexpr std::size_t kScoreBytes = 4;
constexpr std::size_t kNameBytes = sizeof game::name;

// Opens an existing record file for reading and writing, never truncating
// it; `missing` tells whether it failed because the file does not exist.
std::FILE* open_existing(const char* gbk_name, bool* missing = nullptr) {
  const std::string native = con::native_file_name(gbk_name);
  errno = 0;
  std::FILE* file = std::fopen(native.c_str(), "rb+");
  if (missing != nullptr) *missing = file == nullptr && errno == ENOENT;
  return file;
}

// Creates a record file that open_existing() found missing. Only a file that
// does not exist is created, so an existing file is never emptied, even one
// that could not be opened for reading and writing.
std::FILE* create_missing(const char* gbk_name) { return std::fopen(con::native_file_name(gbk_name).c_str(), "wb+"); }

// The score as the file holds it: 32-bit signed, little-endian.
void score_to_bytes(std::int32_t score, unsigned char* bytes) {
  const auto bits = static_cast<std::uint32_t>(score);
  for (std::size_t i = 0; i < kScoreBytes; ++i) bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
}

std::int32_t score_from_bytes(const unsigned char* bytes) {
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < kScoreBytes; ++i) bits |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
  return static_cast<std::int32_t>(bits);
}

// Writes a value at offset 0 of an open record file, without truncating it.
bool write_at_start(std::FILE* file, const unsigned char* bytes, std::size_t count) {
  return std::fseek(file, 0, SEEK_SET) == 0 && write_translated(file, bytes, count);
}

// Writes a value at offset 0 of an existing record file, pushes it to the
// disk and closes the file; false when any step fails. A missing file is not
// created here: it is the game set-up's to create.
bool store(const char* gbk_name, const unsigned char* bytes, std::size_t count) {
  std::FILE* file = open_existing(gbk_name);
  if (file == nullptr) return false;
  bool stored = write_at_start(file, bytes, count);
  stored = con::flush_to_disk(file) && stored;
  return std::fclose(file) == 0 && stored;
}

}  // namespace

// read_file: loads game::max from the score file and game::name from the name
// file, first creating a missing file from the value in memory.
//
// The score file's bytes replace the leading bytes of max, lowest byte first:
// an empty file leaves max as it was, and a file of 1 to 3 bytes (which this
// program never writes) replaces only that many low bytes. Likewise a name
// file replaces only as many leading bytes of name as it holds, up to 50.
//
// When either record file can be neither opened nor created, the record is
// incomplete: the game goes on with a best score of 0 and an empty name, as
// if no record had been set.
void read_file() {
  bool score_missing = false;
  bool name_missing = false;
  std::FILE* fp = open_existing(kScoreFile, &score_missing);  // fp: the score file
  std::FILE* fp1 = open_existing(kNameFile, &name_missing);   // fp1: the name file
  unsigned char score[kScoreBytes];
  score_to_bytes(game::max, score);
  if (score_missing && (fp = create_missing(kScoreFile)) != nullptr) write_at_start(fp, score, kScoreBytes);
  if (name_missing && (fp1 = create_missing(kNameFile)) != nullptr)
    write_at_start(fp1, reinterpret_cast<const unsigned char*>(game::name), kNameBytes);

  if (fp != nullptr && fp1 != nullptr) {
    std::fseek(fp, 0, SEEK_SET);
    std::fseek(fp1, 0, SEEK_SET);
    read_translated(fp, score, kScoreBytes);
    game::max = score_from_bytes(score);
    unsigned char field[kNameBytes];
    const std::size_t got = read_translated(fp1, field, kNameBytes);
    std::memcpy(game::name, field, got);
  } else {
    game::max = 0;
    std::memset(game::name, 0, kNameBytes);
  }
  if (fp != nullptr) std::fclose(fp);
  if (fp1 != nullptr) std::fclose(fp1);
}

// write_file: stores game::grade in the score file and game::name in the name
// file, each at offset 0; game::max is loaded again at the next read_file.
bool write_file() {
  unsigned char score[kScoreBytes];
  score_to_bytes(game::grade, score);
  const bool score_stored = store(kScoreFile, score, kScoreBytes);
  const bool name_stored = store(kNameFile, reinterpret_cast<const unsigned char*>(game::name), kNameBytes);
  return score_stored && name_stored;
}

}  // namespace records
