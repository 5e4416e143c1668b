#include "console/posix/terminal_painter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <random>
#include <string>
#include <vector>

#include "console/posix/gbk_text.h"
#include "console/posix/glyph_width.h"
#include "console/posix/terminfo.h"
#include "console/screen_model.h"
#include "gbk/gbk.h"

namespace {

// A small terminal that understands what the painter writes for
// xterm-256color: cursor motions, erase, SGR colours and UTF-8 text, with
// ambiguous-width glyphs as wide as the painter was told. After its last
// column it wraps late (the next glyph goes to the next row, as xterm) or at
// once (the cursor stands on the next row, as a VT52 or an old console).
class TinyTerminal {
 public:
  struct Cell {
    wchar_t glyph = L' ';
    int fg = 39;  // SGR code of the foreground, 39 the default
    int bg = 49;
  };

  TinyTerminal(int rows, int cols, bool wraps_late = true)
      : rows_(rows), cols_(cols), wraps_late_(wraps_late), cells_(rows * cols) {}

  void feed(const std::string& bytes) {
    std::mbstate_t state{};
    for (std::size_t i = 0; i < bytes.size();) {
      if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        std::size_t end = i + 2;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
        control(bytes.substr(i + 2, end - i - 2), bytes[end]);
        i = end + 1;
      } else if (bytes[i] == '\x1b' && i + 3 < bytes.size() && bytes[i + 1] == 'Y') {
        // VT52's cursor address: row and column as characters from the blank on.
        row_ = bytes[i + 2] - ' ';
        col_ = bytes[i + 3] - ' ';
        wrap_pending_ = false;
        i += 4;
      } else if (bytes[i] == '\r') {
        col_ = 0;
        wrap_pending_ = false;
        ++i;
      } else {
        wchar_t glyph;
        const std::size_t size = std::mbrtowc(&glyph, bytes.data() + i, bytes.size() - i, &state);
        ASSERT_TRUE(size != static_cast<std::size_t>(-1) && size != static_cast<std::size_t>(-2) && size != 0);
        put(glyph);
        i += size;
      }
    }
  }

  const Cell& at(int row, int col) const { return cells_[row * cols_ + col]; }

 private:
  void control(const std::string& params, char final) {
    if (!params.empty() && params[0] == '?') return;  // modes: cursor visibility
    wrap_pending_ = false;
    std::vector<int> numbers{0};
    for (char c : params) {
      if (c == ';')
        numbers.push_back(0);
      else
        numbers.back() = numbers.back() * 10 + (c - '0');
    }
    switch (final) {
      case 'H':
        row_ = std::max(numbers[0], 1) - 1;
        col_ = numbers.size() > 1 ? std::max(numbers[1], 1) - 1 : 0;
        break;
      case 'G':
        col_ = std::max(numbers[0], 1) - 1;
        break;
      case 'C':
        col_ += std::max(numbers[0], 1);
        break;
      case 'J':
        for (Cell& cell : cells_) cell = Cell{L' ', fg_, bg_};
        break;
      case 'm':
        for (int n : numbers) {
          if (n == 0) fg_ = 39, bg_ = 49;
          if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) fg_ = n;
          if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107)) bg_ = n;
        }
        break;
      default:
        FAIL() << "unexpected control " << params << final;
    }
  }

  void put(wchar_t glyph) {
    const int width = glyph < 0x80 ? 1 : con::terminal_columns(glyph);
    if (wrap_pending_) next_row();
    ASSERT_LT(row_, rows_) << "written below the bottom row";
    ASSERT_LE(col_ + width, cols_) << "written past the right edge";
    cells_[row_ * cols_ + col_] = Cell{glyph, fg_, bg_};
    if (width == 2) cells_[row_ * cols_ + col_ + 1] = Cell{0, fg_, bg_};
    col_ += width;
    if (col_ < cols_) return;
    if (wraps_late_) {
      col_ = cols_ - 1;
      wrap_pending_ = true;
    } else {
      next_row();
    }
  }

  void next_row() {
    wrap_pending_ = false;
    col_ = 0;
    ASSERT_LT(row_ + 1, rows_) << "the terminal scrolled";
    ++row_;
  }

  int rows_, cols_;
  bool wraps_late_;
  bool wrap_pending_ = false;
  std::vector<Cell> cells_;
  int row_ = 0, col_ = 0, fg_ = 39, bg_ = 49;
};

class TerminalPainterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::setlocale(LC_ALL, "C.UTF-8");
    ASSERT_TRUE(con::terminfo::load_terminal_type("xterm-256color"));
  }

  con::TerminalTraits traits() {
    con::TerminalTraits t;
    t.colours = 256;
    t.blank_screen = con::terminfo::blank_screen();
    t.normal_cursor = con::terminfo::normal_cursor();
    t.invisible_cursor = con::terminfo::invisible_cursor();
    return t;
  }

  // The terminal must show every cell of the screen copy: each GBK character
  // as its glyph (and a blank after a one-column glyph), each in its colour.
  void expect_shows(const TinyTerminal& terminal, const con::ScreenModel& screen, const char* when) {
    for (int row = 0; row < screen.rows(); ++row) {
      for (int col = 0; col < screen.cols(); ++col) {
        const con::Cell& cell = screen.at(row, col);
        const TinyTerminal::Cell& shown = terminal.at(row, col);
        wchar_t glyph = static_cast<wchar_t>(cell.code);
        if (cell.part == con::CellPart::lead) glyph = gbk_.to_wide(cell.code >> 8, cell.code & 0xFF);
        if (cell.part == con::CellPart::trail)
          glyph = con::terminal_columns(gbk_.to_wide(cell.code >> 8, cell.code & 0xFF)) == 2 ? 0 : L' ';
        ASSERT_EQ(shown.glyph, glyph) << when << " at " << row << "," << col;
        const int fg = cell.attr & 0x0F;
        const int ansi = ((fg & 1) << 2) | (fg & 2) | ((fg & 4) >> 2);
        if (glyph != L' ') {
          ASSERT_EQ(shown.fg, (fg & 8 ? 90 : 30) + ansi) << when << " at " << row << "," << col;
        }
        ASSERT_EQ(shown.bg, 40) << when << " at " << row << "," << col;
      }
    }
  }

  con::GbkText gbk_{"UTF-8"};
};

TEST_F(TerminalPainterTest, KeepsTheTerminalEqualToTheScreenCopyWritingOnlyChanges) {
  // xterm's motions are written by the painter itself; VT52's (ESC Y) come from terminfo.
  const struct {
    const char* type;
    int ambiguous;
  } cases[] = {{"xterm-256color", 1}, {"xterm-256color", 2}, {"vt52", 1}};
  const con::TerminalTraits xterm = traits();
  for (const auto& [type, ambiguous] : cases) {
    SCOPED_TRACE(type);
    ASSERT_TRUE(con::terminfo::load_terminal_type(type));
    con::set_ambiguous_width(ambiguous);
    con::TerminalPainter painter(gbk_, xterm);
    painter.set_size(30, 60);
    TinyTerminal terminal(30, 60);
    con::ScreenModel screen(60, 30);
    std::string out;
    painter.paint(screen, out);
    terminal.feed(out);

    // Random glyphs, blanks and colours all over the screen, painted in steps.
    const char* const glyphs[] = {GBK("■"), GBK("●"), " ", GBK("云"), "a", GBK("┏"), GBK("："), "  "};
    std::mt19937 random(7);
    for (int step = 0; step < 400; ++step) {
      screen.set_attr(static_cast<std::uint16_t>(random() % 16));
      screen.move(random() % 30, random() % 59);
      screen.write(glyphs[random() % std::size(glyphs)]);
      out.clear();
      painter.paint(screen, out);
      terminal.feed(out);
      expect_shows(terminal, screen, "after a step");
    }
    out.clear();
    painter.paint(screen, out);
    EXPECT_EQ(out, "") << "nothing changed, nothing written";
  }
  con::set_ambiguous_width(1);
  ASSERT_TRUE(con::terminfo::load_terminal_type("xterm-256color"));  // as the other tests expect
}

TEST_F(TerminalPainterTest, AfterTheLastColumnTheCursorIsPlacedAfresh) {
  // Where the cursor stands after a glyph in the last column depends on the
  // terminal; the painter must not count on it for the next cell it writes.
  for (bool wraps_late : {true, false}) {
    con::TerminalTraits t = traits();
    t.wraps_late = wraps_late;
    con::TerminalPainter painter(gbk_, t);
    painter.set_size(5, 10);
    TinyTerminal terminal(5, 10, wraps_late);
    con::ScreenModel screen(10, 5);
    screen.set_cursor_visible(false);  // no cursor placed at the end of a paint
    std::string out;
    painter.paint(screen, out);
    terminal.feed(out);
    const struct {
      int row, col;
      const char* text;
    } steps[] = {{1, 9, "x"}, {1, 3, "y"}, {2, 8, GBK("云")}, {2, 0, "z"}, {3, 9, "w"}, {4, 2, "v"}};
    for (const auto& step : steps) {
      screen.move(step.row, step.col);
      screen.write(step.text);
      out.clear();
      painter.paint(screen, out);
      terminal.feed(out);
      expect_shows(terminal, screen, wraps_late ? "wrapping late" : "wrapping at once");
    }
  }
}

TEST_F(TerminalPainterTest, AMovedPieceCostsAFewDozenBytes) {
  con::TerminalPainter painter(gbk_, traits());
  painter.set_size(30, 60);
  con::ScreenModel screen(60, 30);
  screen.set_cursor_visible(false);
  std::string out;
  painter.paint(screen, out);
  auto draw_t = [&](int col, const char* glyph) {
    screen.set_attr(14);
    for (auto [row, dc] : {std::pair{1, 0}, {1, 2}, {1, 4}, {2, 2}}) {
      screen.move(row, col + dc);
      screen.write(glyph);
    }
  };
  draw_t(16, GBK("■"));
  out.clear();
  painter.paint(screen, out);
  draw_t(16, " ");
  draw_t(18, GBK("■"));
  out.clear();
  painter.paint(screen, out);
  EXPECT_LT(out.size(), 45u) << "a T moved one column right";
}

TEST_F(TerminalPainterTest, ASmallTerminalShowsWhatFitsAndTheSizeNeeded) {
  con::TerminalPainter painter(gbk_, traits());
  painter.set_size(15, 40);
  TinyTerminal terminal(15, 40);
  con::ScreenModel screen(110, 30);
  screen.write("12345");
  std::string out;
  painter.paint(screen, out);
  terminal.feed(out);
  EXPECT_EQ(terminal.at(0, 4).glyph, L'5');
  std::wstring notice;
  for (int col = 0; col < 40; ++col)
    if (terminal.at(14, col).glyph != 0) notice += terminal.at(14, col).glyph;
  EXPECT_EQ(notice.substr(0, 16), L"窗口太小，需要 110 x 30");
}

}  // namespace

namespace {

TEST_F(TerminalPainterTest, FewerColoursShowTheBrightOnesInBold) {
  const struct {
    int colours;
    std::uint16_t attr;
    const char* sgr;
  } cases[] = {
      {256, 0x0F, "\x1b[97m"}, {256, 0x0C, "\x1b[91m"}, {256, 0x09, "\x1b[94m"},
      {256, 0x02, "\x1b[32m"}, {8, 0x0F, "\x1b[1m"},    {8, 0x0C, "\x1b[1;31m"},
      {8, 0x02, "\x1b[32m"},   {0, 0x0F, "\x1b[1m"},    {0, 0x0C, "\x1b[1m"},
  };
  for (const auto& c : cases) {
    con::TerminalTraits t = traits();
    t.colours = c.colours;
    con::TerminalPainter painter(gbk_, t);
    painter.set_size(2, 10);
    con::ScreenModel screen(10, 2);
    std::string out;
    painter.paint(screen, out);  // blank, in light grey on black
    screen.set_attr(c.attr);
    screen.write("x");
    out.clear();
    painter.paint(screen, out);
    EXPECT_NE(out.find(std::string(c.sgr) + "x"), std::string::npos)
        << c.colours << " colours, attribute " << c.attr << ": " << out;
    if (c.colours == 0) {
      EXPECT_EQ(out.find("\x1b[3"), std::string::npos) << "no colour codes";
    }
  }
}

}  // namespace

namespace {

TEST(Terminfo, DelaysNeverReachTheTerminalAsText) {
  ASSERT_TRUE(con::terminfo::load_terminal_type("vt100"));
  for (const std::string& sequence : {con::terminfo::reset_attributes(), con::terminfo::blank_screen(),
                                      con::terminfo::move_to(3, 4), con::terminfo::keypad_transmit()})
    EXPECT_EQ(sequence.find("$<"), std::string::npos) << sequence;
  EXPECT_EQ(con::terminfo::move_to(3, 4), "\x1b[4;5H");
  ASSERT_TRUE(con::terminfo::load_terminal_type("xterm-256color"));  // as the other tests expect
}

}  // namespace
