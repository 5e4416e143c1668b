#include "console/width_probe.h"

#include <cstddef>

namespace con {

namespace {

// The column of the last complete report "ESC [ digits ; digits R", or 0.
int reported_column(const std::string& answer) {
  int column = 0;
  for (std::size_t start = answer.find("\x1b["); start != std::string::npos; start = answer.find("\x1b[", start + 1)) {
    std::size_t pos = start + 2;
    auto digits = [&](long& value) {
      const std::size_t begin = pos;
      value = 0;
      while (pos < answer.size() && answer[pos] >= '0' && answer[pos] <= '9' && pos - begin < 6)
        value = value * 10 + (answer[pos++] - '0');
      return pos > begin;
    };
    long row = 0, col = 0;
    if (!digits(row) || pos >= answer.size() || answer[pos++] != ';') continue;
    if (!digits(col) || pos >= answer.size() || answer[pos] != 'R') continue;
    column = static_cast<int>(col);
  }
  return column;
}

}  // namespace

bool answer_complete(const std::string& answer) { return reported_column(answer) != 0; }

bool take_late_answer(std::vector<int>& keys, std::string& report) {
  for (std::size_t start = 0; start < keys.size(); ++start) {
    if (keys[start] != 0x1B) continue;
    std::string candidate;
    for (std::size_t end = start; end < keys.size() && end - start < 16; ++end) {
      if (keys[end] < 0 || keys[end] >= 0x80) break;
      candidate += static_cast<char>(keys[end]);
      if (end > start + 1 && keys[end] >= 0x40) {  // the final byte of a control sequence
        if (!answer_complete(candidate)) break;
        report = candidate;
        keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(start),
                   keys.begin() + static_cast<std::ptrdiff_t>(end) + 1);
        return true;
      }
    }
  }
  return false;
}

int ambiguous_width_from_answer(const std::string& answer) {
  // The glyph was written from column 1: the cursor stands on column 2 after a
  // one-column glyph and on column 3 after a two-column one.
  return reported_column(answer) == 3 ? 2 : 1;
}

}  // namespace con
