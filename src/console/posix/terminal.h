#pragma once
// The POSIX terminal while the game runs, under one owner. Opening it checks
// that the terminal can be used before a byte is written, then saves the
// terminal mode, installs the signal handlers, enters game mode, the
// alternate screen and the keypad's application mode, and asks how wide the
// terminal draws ambiguous-width glyphs. Destroying it gives all of that back,
// with the same prepared bytes that a fatal signal or a suspend writes
// (terminal_session.h). Its parts: the painter, which draws the screen copy,
// and the key decoder, which reads the keys.

#include <memory>
#include <string>
#include <vector>

#include "console/posix/key_decoder.h"
#include "console/posix/terminal_painter.h"
#include "gbk/gbk_text.h"

namespace con {

class ScreenModel;

class Terminal {
 public:
  // nullptr and the reason when the program cannot run here.
  static std::unique_ptr<Terminal> open(std::string& error);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Brings the terminal up to date with the screen copy (in full after a
  // resize or a resume), with what was queued, in one write.
  void present(ScreenModel& screen);
  // Whether the terminal, at its size as the last present found it, is
  // smaller than the screen copy (and shows the size notice).
  bool too_small(const ScreenModel& screen) const;
  // Bytes for the terminal, written with the next present.
  void queue(const std::string& bytes) { output_ += bytes; }

  // Reads what has arrived, in one read, and appends its key codes; a
  // sequence cut short waits a moment for its rest. Reads nothing when
  // nothing has arrived.
  void read_keys(std::vector<int>& codes);
  // Sleeps until a key arrives, a signal comes or the time is up (-1: no
  // limit); whether it woke within the time (a key may have arrived).
  bool woken_within(int timeout_ms);

  // Whether typed lines come from the terminal's keys: standard input is the
  // terminal, or there is none.
  bool typed_lines_from_keys() const { return typed_lines_from_keys_; }
  // "mode con": asks the window to take that size. The size it had is learnt
  // before the first request and asked for back at every way out and while
  // suspended, if the game asked for another.
  void request_window_size(int cols, int lines);
  // "title": the window's title, in the locale's encoding. The shell's title
  // is pushed on the terminal's title stack before the first and popped at
  // every way out and while suspended.
  void set_window_title(const std::string& title);
  gbk::GbkText& gbk() { return *gbk_; }

 private:
  Terminal() = default;
  bool set_up(std::string& error);
  void probe_ambiguous_width();
  // One read of what has arrived into the decoder; false when nothing came.
  bool read_arrived(int timeout_ms);
  void take_keys(std::vector<int>& codes);
  // The window's part of the prepared bytes that give the terminal back and
  // take it again, from what the game asked of the window so far.
  void prepare_window_sequences();
  std::string window_restore() const;

  std::unique_ptr<gbk::GbkText> gbk_;
  std::unique_ptr<TerminalPainter> painter_;
  std::unique_ptr<KeyDecoder> decoder_;
  int key_fd_ = 0;
  bool own_key_fd_ = false;
  bool typed_lines_from_keys_ = true;
  bool window_commands_ = true;
  bool alternate_screen_ = false;
  bool probe_answered_ = false;  // until then the answer may come among the keys
  bool input_ready_ = false;     // the last wait saw input: the next read needs no look first
  bool session_begun_ = false;
  std::string restore_;  // what gives the terminal back
  // The window as the game found it and as the game asked for it.
  bool size_known_ = false;
  int found_cols_ = 0;
  int found_lines_ = 0;
  bool size_asked_ = false;
  int asked_cols_ = 0;
  int asked_lines_ = 0;
  bool other_size_asked_ = false;  // a request differed from the size found
  bool title_pushed_ = false;
  std::string title_;
  std::string output_;
  std::vector<KeyEvent> events_;
};

}  // namespace con
