// Plain text on Windows: a console gets the text as UTF-16, whatever its code
// page; a file or a pipe gets the GBK bytes themselves.

#include "console/plain_text.h"

#include <cstdio>

#include "console/win32/win32_console.h"

namespace con {

bool locale_is_chinese() { return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE; }

bool write_plain_text(const std::string& gbk) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (out == nullptr || out == INVALID_HANDLE_VALUE || GetConsoleMode(out, &mode) == 0)
    return std::fwrite(gbk.data(), 1, gbk.size(), stdout) == gbk.size() && std::fflush(stdout) == 0;
  if (gbk.empty()) return true;
  const int size = static_cast<int>(gbk.size());
  std::wstring wide(gbk.size(), L'\0');  // never more UTF-16 units than GBK bytes
  const int count = MultiByteToWideChar(win32::kGbkCodePage, 0, gbk.data(), size, wide.data(), size);
  DWORD written = 0;
  return count > 0 && WriteConsoleW(out, wide.data(), static_cast<DWORD>(count), &written, nullptr) != 0 &&
         written == static_cast<DWORD>(count);
}

}  // namespace con
