#include "console/posix/glyph_width.h"

#include <dlfcn.h>
#include <wchar.h>

#include <algorithm>
#include <iterator>

#include "console/posix/east_asian_width_table.h"

namespace con {

namespace {

int ambiguous_columns = 0;  // 0: not set, the C library decides everything

const EastAsianWidthRange* find_range(wchar_t wide) {
  const auto code = static_cast<std::uint32_t>(wide);
  const auto* end = std::end(kGbkEastAsianWidths);
  const auto* range =
      std::upper_bound(std::begin(kGbkEastAsianWidths), end, code,
                       [](std::uint32_t value, const EastAsianWidthRange& r) { return value < r.first; });
  if (range == std::begin(kGbkEastAsianWidths)) return nullptr;
  --range;
  return code <= range->last ? range : nullptr;
}

using WidthFunction = int (*)(wchar_t);

WidthFunction library_wcwidth() {
  static const auto function = reinterpret_cast<WidthFunction>(dlsym(RTLD_NEXT, "wcwidth"));
  return function;
}

}  // namespace

void set_ambiguous_width(int columns) { ambiguous_columns = columns == 2 ? 2 : 1; }

int terminal_columns(wchar_t wide) {
  const EastAsianWidthRange* range = find_range(wide);
  if (range == nullptr) return 1;
  switch (range->width) {
    case EastAsianWidth::wide:
      return 2;
    case EastAsianWidth::ambiguous:
      return ambiguous_columns == 2 ? 2 : 1;
    case EastAsianWidth::narrow:
      break;
  }
  return 1;
}

}  // namespace con

// The C library's wcwidth, answered for the characters of GBK once the
// terminal's kind is known (the locale's tables say 2 for all of them in a
// GBK locale and 1 for the ambiguous ones in a UTF-8 locale, whatever the
// terminal draws). ncursesw, linked dynamically, calls this one.
extern "C" int wcwidth(wchar_t wide) noexcept {
  if (con::ambiguous_columns != 0 && static_cast<std::uint32_t>(wide) >= 0x80 && con::find_range(wide) != nullptr)
    return con::terminal_columns(wide);
  const con::WidthFunction library = con::library_wcwidth();
  if (library != nullptr) return library(wide);
  return wide == 0 ? 0 : (wide < 0x20 || wide == 0x7F) ? -1 : 1;
}
