// The page's file system in memory keeps no holes to skip: all is data.
#include "records/posix_file_copy.h"

namespace records {

bool next_data_region(int, off_t at, off_t end, off_t& data, off_t& hole) {
  data = at;
  hole = end;
  return true;
}

}  // namespace records
