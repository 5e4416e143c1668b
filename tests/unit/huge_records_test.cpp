// Record files of 4 GiB, nearly all hole: loading and storing them costs what
// small ones do, in time and memory, and a store keeps them sparse with all
// their bytes.

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "fresh_work_dir.h"
#include "records/records.h"

namespace {

using namespace fresh_work_dir;
using HugeRecordFiles = FreshWorkDir;

constexpr off_t kMarkAt = off_t{4} << 30;  // beyond what 32 bits reach
constexpr off_t kHugeSize = kMarkAt + 8192;
constexpr off_t kFewDiskBytes = 1 << 20;
const std::string kMark = "MARK";

// A sparse file: `head` at offset 0, kMark at kMarkAt, kHugeSize long; false
// when the file system fills in the hole.
bool put_sparse(const char* gbk_name, const std::string& head) {
  const int fd = open(native(gbk_name).c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
  if (fd < 0) return false;
  const bool made = pwrite(fd, head.data(), head.size(), 0) == static_cast<ssize_t>(head.size()) &&
                    pwrite(fd, kMark.data(), kMark.size(), kMarkAt) == static_cast<ssize_t>(kMark.size()) &&
                    ftruncate(fd, kHugeSize) == 0;
  close(fd);
  struct stat status;
  return made && stat(native(gbk_name).c_str(), &status) == 0 && status.st_blocks * 512 < kFewDiskBytes;
}

std::string bytes_at(const char* gbk_name, off_t offset, std::size_t count) {
  std::string bytes(count, '\0');
  const int fd = open(native(gbk_name).c_str(), O_RDONLY);
  const ssize_t got = fd < 0 ? -1 : pread(fd, bytes.data(), count, offset);
  if (fd >= 0) close(fd);
  bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
  return bytes;
}

long peak_memory_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST_F(HugeRecordFiles, CostWhatSmallOnesDoAndStaySparse) {
  if (!put_sparse(kScoreFile, hex("10 27 00 00")) || !put_sparse(kNameFile, field("Wang")))
    GTEST_SKIP() << "the file system here keeps no sparse files";
  const long peak_before = peak_memory_kib();
  records::read_file(game::max, game::name);
  EXPECT_EQ(game::max, 10000);
  EXPECT_EQ(name_field(), field("Wang"));
  set_name(field("Li"));
  ASSERT_EQ(records::write_file(20000, game::name).outcome, records::Outcome::stored);
  // Generous: a file read or copied whole would take 4 GiB.
  EXPECT_LT(peak_memory_kib() - peak_before, 64 * 1024) << "KiB more at the peak";

  struct Expected {
    const char* file;
    std::string head;
  };
  for (const Expected& e : {Expected{kScoreFile, hex("20 4E 00 00")}, Expected{kNameFile, field("Li")}}) {
    SCOPED_TRACE(e.file);
    EXPECT_EQ(bytes_at(e.file, 0, e.head.size()), e.head);
    EXPECT_EQ(bytes_at(e.file, e.head.size(), 8), std::string(8, '\0'));
    EXPECT_EQ(bytes_at(e.file, kMarkAt, kMark.size()), kMark) << "the bytes beyond the written ones stay";
    struct stat status;
    ASSERT_EQ(stat(native(e.file).c_str(), &status), 0);
    EXPECT_EQ(status.st_size, kHugeSize);
    EXPECT_LT(status.st_blocks * 512, kFewDiskBytes) << "the store filled in the holes";
  }
}

}  // namespace
#endif
