#include "console/virtual_console.h"

#include <algorithm>

#include "console/console.h"
#include "console/pacer.h"
#include "console/screen_model.h"

namespace con {

namespace {

// The time of a key scripted "never before a wait": far off, yet far from the
// clock's end, so that schedules counted from it do not overflow.
constexpr Backend::Nanos kFarOff = std::chrono::hours(24 * 365 * 100);
// A key scripted for a later check arrives this long before that check's
// time, between two checks as a real key does: the check it ends is the first
// whose time is not before the key's, not the one just before.
constexpr Backend::Nanos kBeforeItsCheck = Pacer::kCheckPace / 3;

}  // namespace

void VirtualConsole::type(const std::string& text) {
  for (unsigned char byte : text) press({byte == '\n' ? 13 : byte});
}

void VirtualConsole::pipe_input(const std::string& text) {
  piped_ = true;
  piped_text_ += text;
}

std::uint64_t VirtualConsole::checks() const { return static_cast<std::uint64_t>(keyboard_checks()); }

Backend::Nanos VirtualConsole::arrival(std::uint64_t at_check) const {
  if (at_check >= static_cast<std::uint64_t>((kFarOff - now_) / Pacer::kCheckPace)) return kFarOff;
  if (at_check == 0) return now_;
  return now_ + static_cast<std::int64_t>(at_check) * Pacer::kCheckPace - kBeforeItsCheck;
}

void VirtualConsole::present(ScreenModel&) { ++presents_; }

bool VirtualConsole::too_small(const ScreenModel& screen) const {
  return window_cols_ < screen.cols() || window_rows_ < screen.rows();
}

void VirtualConsole::take_resizes() {
  while (!resizes_.empty() && resizes_.front().at <= now_) {
    window_cols_ = resizes_.front().cols;
    window_rows_ = resizes_.front().rows;
    resizes_.pop_front();
  }
}

bool VirtualConsole::woken_before(Nanos deadline) {
  // A resize that has come ends the wait at once, as its signal does.
  if (!resizes_.empty() && resizes_.front().at <= now_) {
    take_resizes();
    return true;
  }
  if (deadline == kNoDeadline) {
    if (on_wait) on_wait();
    // A wait without a deadline lasts until the next key or resize of the script, however far off.
    if (script_.empty() && resizes_.empty()) throw ScriptEnd();
  }
  // A resize ends a wait, as the signal that tells of it does.
  if (!resizes_.empty() && resizes_.front().at <= deadline &&
      (script_.empty() || resizes_.front().at < script_.front().at)) {
    now_ = std::max(now_, resizes_.front().at);
    take_resizes();
    return true;
  }
  if (!script_.empty() && script_.front().at <= deadline) {
    now_ = std::max(now_, script_.front().at);
    take_resizes();
    return true;
  }
  now_ = std::max(now_, deadline);
  take_resizes();
  return false;
}

void VirtualConsole::take_keys(std::vector<int>& codes) {
  while (!script_.empty() && script_.front().at <= now_) {
    const std::size_t count = script_.front().count;
    script_.pop_front();
    // A press of a prefix and one more code is an extended key, as a backend marks it.
    const bool extended = count == 2 && (codes_.front() == 0 || codes_.front() == 224);
    for (std::size_t i = 0; i < count; ++i) {
      codes.push_back(i == 0 && extended ? extended_prefix(codes_.front()) : codes_.front());
      codes_.pop_front();
    }
  }
}

bool VirtualConsole::read_piped_line(std::string& line) {
  if (piped_pos_ >= piped_text_.size()) return false;
  const std::size_t end = piped_text_.find('\n', piped_pos_);
  const std::size_t stop = end == std::string::npos ? piped_text_.size() : end + 1;
  line = piped_text_.substr(piped_pos_, stop - piped_pos_);
  piped_pos_ = stop;
  return true;
}

}  // namespace con
