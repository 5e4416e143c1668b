#include "records/posix_file_copy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace records {

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

// Copies the bytes [begin, end) of `from` to the same offsets of `to`.
bool copy_bytes(int from, int to, off_t begin, off_t end) {
  char chunk[kChunkBytes];
  while (begin < end) {
    const auto wanted = static_cast<std::size_t>(end - begin < off_t{kChunkBytes} ? end - begin : off_t{kChunkBytes});
    const ssize_t got = ::pread(from, chunk, wanted, begin);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    for (ssize_t done = 0; done < got;) {
      const ssize_t wrote = ::pwrite(to, chunk + done, static_cast<std::size_t>(got - done), begin + done);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) return false;
      done += wrote;
    }
    begin += got;
  }
  return true;
}

}  // namespace

bool copy_beyond(int from, int to, off_t start) {
  struct stat status;
  if (::fstat(from, &status) != 0 || !S_ISREG(status.st_mode)) return false;
  const off_t end = status.st_size;
  off_t data;
  off_t hole;
  for (off_t at = start; at < end && next_data_region(from, at, end, data, hole); at = hole)
    if (!copy_bytes(from, to, data, hole)) return false;
  // A hole at the end is made by the length alone.
  return end <= start || ::ftruncate(to, end) == 0;
}

}  // namespace records
