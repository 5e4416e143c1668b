// A store of a new record over small record files and over 4 GiB ones that
// are nearly all hole, in the same run: its time, the growth of the peak
// memory, and the disk space the files take afterwards.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "gbk/gbk.h"
#include "records/files.h"
#include "records/records.h"

namespace {

// The braces make the shift happen in a wide unsigned type: 4 << 30 is 4294967296, which a 32-bit
// int cannot hold.
constexpr std::uintmax_t kHuge = std::uintmax_t{4} << 30;

// On Linux ru_maxrss is in KiB and is a high-water mark for the whole process. It never falls, so
// only the difference between two readings says anything about one store.
long peak_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// st_blocks counts 512-byte units, so half of it is KiB: 8 blocks give 4. Holes have no blocks and
// add nothing, unlike in st_size. Gives -1 when stat fails.
long long disk_kib(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? static_cast<long long>(status.st_blocks) / 2 : -1;
}

struct Figures {
  double ms;
  long peak_growth_kib;
  long long disk_kib;
};

Figures store_over(bool huge, int grade) {
  const std::string score = records::native_file_name(GBK("云阶叠星谣记录.txt"));
  const std::string name = records::native_file_name(GBK("云阶叠星谣记录名字.txt"));
  // The explicit length keeps the two zero bytes, where a plain C string would end. Each temporary
  // stream closes at the end of its statement, so the bytes are in the file before it is resized
  // or stored over.
  std::ofstream(score, std::ios::binary) << std::string("\x10\x27\x00\x00", 4);
  std::ofstream(name, std::ios::binary) << "Wang" << std::string(46, '\0');
  if (huge) {
    // Growing keeps the bytes at the front and makes the rest read as zeros.
    std::filesystem::resize_file(score, kHuge);
    std::filesystem::resize_file(name, kHuge);
  }
  char holder[records::kNameBytes] = "Li";
  // Read after the files are set up, so that their preparation counts in neither the peak growth
  // nor the time.
  const long before = peak_kib();
  const auto start = std::chrono::steady_clock::now();
  const records::StoreResult result = records::write_file(grade, holder);
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  if (result.outcome != records::Outcome::stored) std::printf("  (the store failed)\n");
  return {took.count(), peak_kib() - before, disk_kib(score) + disk_kib(name)};
}

}  // namespace

int main() {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("yunjie-store-bench-" + std::to_string(getpid()));
  std::filesystem::create_directory(dir);
  std::filesystem::current_path(dir);
  constexpr int kRuns = 5;
  Figures small{}, huge{};
  for (int run = 0; run < kRuns; ++run) {  // interleaved; the best of each
    const Figures s = store_over(false, 20000 + run);
    const Figures h = store_over(true, 20000 + run);
    // The whole struct is copied, so the memory and disk figures shown belong to the fastest run.
    if (run == 0 || s.ms < small.ms) small = s;
    if (run == 0 || h.ms < huge.ms) huge = h;
  }
  // Steps out of the directory before it is removed.
  std::filesystem::current_path(dir.parent_path());
  std::filesystem::remove_all(dir);
  std::printf("A store over the record pair (best of %d)\n", kRuns);
  std::printf("%-24s %10s %14s %12s\n", "", "time", "peak growth", "disk after");
  std::printf("%-24s %7.2f ms %10ld KiB %8lld KiB\n", "small files", small.ms, small.peak_growth_kib, small.disk_kib);
  std::printf("%-24s %7.2f ms %10ld KiB %8lld KiB   (time %.2fx the small files')\n", "both 4 GiB sparse", huge.ms,
              huge.peak_growth_kib, huge.disk_kib, huge.ms / small.ms);
  return 0;
}
