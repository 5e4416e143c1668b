#pragma once
// The terminal the painter's tests write to: libvterm, an xterm-like
// emulator, with a thin layer for what libvterm cannot be told to be: a
// terminal that draws East Asian ambiguous glyphs (■ ● ┏ …) two columns wide,
// a VT52 cursor address (ESC Y row col), and one that wraps at once after its
// last column instead of late (a terminal without xenl).

#include <string>
#include <vector>

struct VTerm;
struct VTermScreen;

class EmulatedTerminal {
 public:
  enum class Wrap {
    late,     // the cursor stays on the last column; the next glyph goes to the next row (xterm)
    at_once,  // the cursor stands at the start of the next row (a VT52, an old console)
  };
  struct Cell {
    wchar_t glyph;  // L' ' for a blank, 0 for the right half of a two-column glyph
    int fg;         // palette index; -1 the terminal's default
    int bg;
  };

  EmulatedTerminal(int rows, int cols, Wrap wrap = Wrap::late, int ambiguous_columns = 1);
  ~EmulatedTerminal();
  EmulatedTerminal(const EmulatedTerminal&) = delete;
  EmulatedTerminal& operator=(const EmulatedTerminal&) = delete;

  // Fails the test on a control sequence libvterm does not know, or a scroll.
  void feed(const std::string& bytes);
  Cell at(int row, int col) const;

 private:
  std::string translate(const std::string& bytes);

  VTerm* vt_;
  VTermScreen* screen_;
  int cols_;
  Wrap wrap_;
  int ambiguous_columns_;
  bool last_column_written_ = false;
  std::vector<char32_t> stood_in_;  // the ambiguous glyphs drawn through stand-ins, by stand-in
};
