#include "console/virtual_console.h"

namespace con {

void VirtualConsole::type(const std::string& text) {
  for (unsigned char byte : text) add({byte == '\n' ? 13 : byte}, 0);
}

void VirtualConsole::pipe_input(const std::string& text) {
  piped_ = true;
  piped_text_ += text;
}

void VirtualConsole::present(ScreenModel&) { ++presents_; }

bool VirtualConsole::key_check(ScreenModel&, std::deque<int>& codes) {
  ++checks_;
  if (codes.empty() && !script_.empty() && script_.front().at_check <= checks_) {
    codes.insert(codes.end(), script_.front().codes.begin(), script_.front().codes.end());
    script_.pop_front();
  }
  return !codes.empty();
}

void VirtualConsole::wait_key(ScreenModel&, std::deque<int>& codes) {
  if (on_wait) on_wait();
  // A blocking wait lasts until the next key of the script arrives, however far off.
  if (script_.empty()) throw ScriptEnd();
  codes.insert(codes.end(), script_.front().codes.begin(), script_.front().codes.end());
  script_.pop_front();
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
