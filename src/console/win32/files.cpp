// The record files on Windows: the runtime's narrow file functions take the
// GBK name itself, and a commit pushes a file's data to the disk.

#include <io.h>

#include "console/platform.h"

namespace con {

std::string native_file_name(const std::string& gbk_name) { return gbk_name; }

bool flush_to_disk(std::FILE* file) { return std::fflush(file) == 0 && _commit(_fileno(file)) == 0; }

}  // namespace con
