/*
 * Looks a character up in a sorted table of width ranges and gives its columns, with the ambiguous
 * ones following a setting shared by the whole process, 1 until set_ambiguous_width changes it.
 */
#include "console/posix/glyph_width.h"

#include <algorithm>
#include <iterator>

#include "console/posix/east_asian_width_table.h"

namespace con {

namespace {

int ambiguous_columns = 1;

const EastAsianWidthRange* find_range(wchar_t wide) {
  const auto code = static_cast<std::uint32_t>(wide);
  const auto* end = std::end(kGbkEastAsianWidths);
  const auto* range =
      std::upper_bound(std::begin(kGbkEastAsianWidths), end, code,
                       [](std::uint32_t value, const EastAsianWidthRange& entry) { return value < entry.first; });
  // upper_bound gives the first range starting after the code, so only the range before it can
  // hold the code; at the beginning there is none.
  if (range == std::begin(kGbkEastAsianWidths)) return nullptr;
  --range;
  return code <= range->last ? range : nullptr;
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
