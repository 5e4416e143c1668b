// Data regions as the file system tells them, so that holes are skipped.
#include <unistd.h>

#include <cerrno>

#include "records/posix_file_copy.h"

namespace records {

bool next_data_region(int fd, off_t at, off_t end, off_t& data, off_t& hole) {
  data = ::lseek(fd, at, SEEK_DATA);
  if (data < 0) {
    if (errno == ENXIO) return false;  // nothing but a hole from `at` to the end
    data = at;                         // a file system that cannot tell
    hole = end;
    return true;
  }
  hole = ::lseek(fd, data, SEEK_HOLE);
  if (hole < 0 || hole > end) hole = end;
  return data < end;
}

}  // namespace records
