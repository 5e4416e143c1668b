#include "console/platform.h"

namespace con {
std::unique_ptr<Backend> open_platform_console(ScreenModel&, std::string& error) {
  error = "not built yet";
  return nullptr;
}
std::string native_file_name(const std::string& gbk_name) { return gbk_name; }
bool flush_to_disk(std::FILE*) { return true; }
}  // namespace con
