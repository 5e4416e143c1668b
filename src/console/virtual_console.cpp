#include "console/virtual_console.h"

namespace con {

void VirtualConsole::type(const std::string& text) {
  for (unsigned char byte : text) press({byte == '\n' ? 13 : byte});
}

void VirtualConsole::pipe_input(const std::string& text) {
  piped_ = true;
  piped_text_ += text;
}

void VirtualConsole::present(ScreenModel&) { ++presents_; }

bool VirtualConsole::key_check(ScreenModel&, std::deque<int>& codes) {
  ++checks_;
  if (codes.empty() && !script_.empty() && script_.front().at_check <= checks_) deliver(codes);
  return !codes.empty();
}

void VirtualConsole::wait_key(ScreenModel&, std::deque<int>& codes) {
  if (on_wait) on_wait();
  // A blocking wait lasts until the next key of the script arrives, however far off.
  if (script_.empty()) throw ScriptEnd();
  deliver(codes);
}

void VirtualConsole::deliver(std::deque<int>& codes) {
  const std::size_t count = script_.front().count;
  script_.pop_front();
  // A press of a prefix and one more code is an extended key, as a backend marks it.
  const bool extended = count == 2 && (codes_.front() == 0 || codes_.front() == 224);
  for (std::size_t i = 0; i < count; ++i) {
    codes.push_back(i == 0 && extended ? extended_prefix(codes_.front()) : codes_.front());
    codes_.pop_front();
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
