#pragma once
// The notice over the last visible row while the terminal or the console
// window is smaller than the screen: the same on every backend.

#include <cstdint>

#include "gbk/gbk.h"

namespace con {

// A format for the columns and the rows the screen needs.
inline const char* const kSizeNotice = GBK("窗口太小，需要 %d x %d");
// Yellow on black.
constexpr std::uint16_t kSizeNoticeAttr = 0x0E;

}  // namespace con
