// The record files as any bytes may leave them: a score file and a name file
// of the input's bytes (or missing), values in memory to load over, then a
// grade and a name to store, on the platform's file system in a directory of
// the target's own, stored beside the files or (as where the directory takes
// no new files) in place. Properties: a load gives what an independent reading of
// the format gives, and creates a missing file holding the values in memory;
// a store keeps a record as high or higher, or else writes the new values,
// which read back as stored; nothing but the two files remains beside them.

#include <dirent.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "records/files.h"
#include "records/posix_files.h"
#include "records/record_store.h"

namespace {

constexpr std::size_t kScore = 4;
constexpr std::size_t kName = 50;

std::string directory;
records::RecordPaths paths;

// Removes the target's directory with what it holds.
void remove_directory() {
  if (DIR* dir = opendir(directory.c_str())) {
    while (const dirent* entry = readdir(dir))
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
        unlink((directory + "/" + entry->d_name).c_str());
    closedir(dir);
  }
  rmdir(directory.c_str());
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "property broken: %s\n", what);
  remove_directory();
  std::abort();
}

void check(bool holds, const char* what) {
  if (!holds) fail(what);
}

// The format, read as the platform's text mode reads: each CR LF is one LF.
std::string text_mode(const std::string& file) {
  std::string text;
  std::size_t from = 0;
  for (std::size_t crlf; (crlf = file.find("\r\n", from)) != std::string::npos; from = crlf + 2)
    text.append(file, from, crlf - from) += '\n';
  return text.append(file, from);
}

// Written in text mode: each LF becomes CR LF.
std::string in_text_mode(const std::string& bytes) {
  std::string file;
  for (char byte : bytes) file += byte == '\n' ? std::string("\r\n") : std::string(1, byte);
  return file;
}

// The value a file's first (up to) four bytes make over `base`, little-endian.
std::int32_t score_of(const std::string& file, std::int32_t base) {
  unsigned char bytes[kScore];
  std::memcpy(bytes, &base, kScore);  // the platforms are little-endian, as the format is
  const std::string text = text_mode(file).substr(0, kScore);
  std::memcpy(bytes, text.data(), text.size());
  std::int32_t score;
  std::memcpy(&score, bytes, kScore);
  return score;
}

std::string name_of(const std::string& file, const std::string& base) {
  const std::string text = text_mode(file).substr(0, kName);
  return text + base.substr(text.size());
}

std::string little_endian(std::int32_t value) {
  std::string bytes(kScore, '\0');
  std::memcpy(bytes.data(), &value, kScore);
  return bytes;
}

bool read_whole(const std::string& path, std::string& bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return true;
}

void write_whole(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  check(file.good(), "the target writes its record files");
}

// Checks that the directory holds the two record files and nothing else, and
// empties it for the next input.
void check_and_clear() {
  DIR* dir = opendir(directory.c_str());
  check(dir != nullptr, "the target's directory opens");
  int files = 0;
  bool others = false;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = directory + "/" + name;
    if (path == paths.score || path == paths.name)
      ++files;
    else
      others = true;
    unlink(path.c_str());
  }
  closedir(dir);
  check(!others && files == 2, "the two record files remain, and nothing else");
}

// The platform's file system as a directory that takes no new files shows
// it: a store writes over the record files in place.
class InPlace : public records::FileSystem {
 public:
  explicit InPlace(records::FileSystem& files) : files_(files) {}
  std::string target(const std::string& path) override { return files_.target(path); }
  records::Found read(const std::string& path, std::string& bytes, std::size_t most) override {
    return files_.read(path, bytes, most);
  }
  std::unique_ptr<records::NewFile> create(const std::string& path, const std::string& like) override {
    return files_.create(path, like);
  }
  std::unique_ptr<records::NewFile> overwrite(const std::string& path) override { return files_.overwrite(path); }
  bool takes_new_files(const std::string&) override { return false; }
  bool rename(const std::string& from, const std::string& to) override { return files_.rename(from, to); }
  bool remove(const std::string& path) override { return files_.remove(path); }
  records::Found probe(const std::string& path) override { return files_.probe(path); }
  bool flush_dir(const std::string& path) override { return files_.flush_dir(path); }
  std::unique_ptr<records::Lock> lock(const std::string& path, int wait_ms) override {
    return files_.lock(path, wait_ms);
  }
  std::unique_ptr<records::Lock> lock_in_place(const std::string& path, int wait_ms) override {
    return files_.lock_in_place(path, wait_ms);
  }

 private:
  records::FileSystem& files_;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A file system in memory where there is one: a store pushes its files to the disk.
  std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  if (const char* chosen = std::getenv("YUNJIE_FUZZ_DIR")) base = chosen;
  std::string pattern = base + "/yunjie-records-fuzz-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  directory = pattern;
  paths = {directory + "/score.txt", directory + "/name.txt"};
  std::atexit(remove_directory);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const bool in_place = input.ConsumeBool();
  const bool has_score = input.ConsumeBool();
  const bool has_name = input.ConsumeBool();
  std::int32_t max = input.ConsumeIntegral<std::int32_t>();
  const std::int32_t grade = input.ConsumeIntegral<std::int32_t>();
  const std::string score_file = input.ConsumeRandomLengthString(12);
  const std::string name_file = input.ConsumeRandomLengthString(2 * kName + 10);
  std::string memory_name = input.ConsumeBytesAsString(kName);
  memory_name.resize(kName, '\0');
  std::string new_name = input.ConsumeRemainingBytesAsString();
  new_name.resize(kName, '\0');

  if (has_score) write_whole(paths.score, score_file);
  if (has_name) write_whole(paths.name, name_file);
  InPlace in_place_files(records::posix_files());
  records::FileSystem& files = in_place ? in_place_files : records::posix_files();

  // The load, against the format read here.
  const std::int32_t memory_max = max;
  char name[kName];
  std::memcpy(name, memory_name.data(), kName);
  records::load(files, paths, max, name);
  std::string score_now;
  std::string name_now;
  check(read_whole(paths.score, score_now) && read_whole(paths.name, name_now), "a load leaves both files");
  check(score_now == (has_score ? score_file : in_text_mode(little_endian(memory_max))),
        "a load creates a missing score file from the value in memory, and leaves one there");
  check(name_now == (has_name ? name_file : in_text_mode(memory_name)),
        "a load creates a missing name file from the field in memory, and leaves one there");
  check(max == score_of(score_now, memory_max), "the score loads as the format reads");
  check(std::string(name, kName) == name_of(name_now, memory_name), "the name loads as the format reads");

  // The store: beaten by a whole score as high or higher, else written.
  char stored_name[kName];
  std::memcpy(stored_name, new_name.data(), kName);
  const records::StoreResult result = records::store(files, paths, grade, stored_name);
  const bool holds_a_score = text_mode(score_now).size() >= kScore;
  const std::int32_t best = score_of(score_now, 0);
  std::string score_after;
  std::string name_after;
  check(read_whole(paths.score, score_after) && read_whole(paths.name, name_after), "a store leaves both files");
  if (holds_a_score && grade <= best) {
    check(result.outcome == records::Outcome::beaten && result.best == best, "a record as high or higher stands");
    check(score_after == score_now && name_after == name_now, "a beaten store writes nothing");
  } else {
    check(result.outcome == records::Outcome::stored, "a higher score is stored");
    check(score_after.rfind(in_text_mode(little_endian(grade)), 0) == 0, "the score file begins with the new score");
    check(name_after.rfind(in_text_mode(new_name), 0) == 0, "the name file begins with the new name");
    check(score_of(score_after, ~grade) == grade, "the stored score reads back as stored");
    check(name_of(name_after, std::string(kName, '\x55')) == new_name, "the stored name reads back as stored");
    std::int32_t loaded_max = ~grade;
    char loaded_name[kName];
    std::memset(loaded_name, 0x55, kName);
    records::load(files, paths, loaded_max, loaded_name);
    check(loaded_max == grade && std::string(loaded_name, kName) == new_name, "a load gives what was stored");
  }
  check_and_clear();
  return 0;
}
