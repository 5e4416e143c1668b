#include "console/platform.h"

namespace con {
std::unique_ptr<Backend> open_platform_console(ScreenModel&, std::string& error) {
  error = "not built yet";
  return nullptr;
}
}  // namespace con
