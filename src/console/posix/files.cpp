// Placeholder: the record files' platform side.
#include "console/platform.h"

namespace con {
std::string native_file_name(const std::string& gbk_name) { return gbk_name; }
bool flush_to_disk(std::FILE*) { return true; }
}  // namespace con
