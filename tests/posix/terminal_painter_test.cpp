#include "console/posix/terminal_painter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <random>
#include <string>

#include "console/posix/glyph_width.h"
#include "console/posix/terminfo.h"
#include "console/screen_model.h"
#include "emulated_terminal.h"
#include "gbk/gbk.h"
#include "gbk/gbk_text.h"

namespace {

class TerminalPainterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::setlocale(LC_ALL, "C.UTF-8");
    ASSERT_TRUE(con::terminfo::load_terminal_type("xterm-256color"));
  }

  // The strings come from the terminal type loaded at the moment of the call.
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
  void expect_shows(const EmulatedTerminal& terminal, const con::ScreenModel& screen, const char* when) {
    for (int row = 0; row < screen.rows(); ++row) {
      for (int col = 0; col < screen.cols(); ++col) {
        const con::Cell& cell = screen.at(row, col);
        const EmulatedTerminal::Cell shown = terminal.at(row, col);
        // Holds for a single-byte cell. The two cells of a GBK character both carry its whole
        // code, lead byte in the upper half, so either one can be converted alone.
        wchar_t glyph = static_cast<wchar_t>(cell.code);
        if (cell.part == con::CellPart::lead) glyph = gbk_.to_wide(cell.code >> 8, cell.code & 0xFF);
        // Under a two-column glyph this cell is the right half, which the emulator reports as 0; a
        // one-column glyph leaves it blank.
        if (cell.part == con::CellPart::trail)
          glyph = con::terminal_columns(gbk_.to_wide(cell.code >> 8, cell.code & 0xFF)) == 2 ? 0 : L' ';
        ASSERT_EQ(shown.glyph, glyph) << when << " at " << row << "," << col;
        const int fg = cell.attr & 0x0F;
        // Console colours have blue in bit 0 and red in bit 2, ANSI colours the reverse, so the
        // two bits change places. Attribute 0x0C, bright red, gives 1 here and 9 with the bright
        // bit added below.
        const int ansi = ((fg & 1) << 2) | (fg & 2) | ((fg & 4) >> 2);
        // The foreground of a blank cannot be seen, so the painter is free to leave any colour
        // there.
        if (glyph != L' ') {
          ASSERT_EQ(shown.fg, (fg & 8) + ansi) << when << " at " << row << "," << col;
        }
        // Black must be set explicitly: a cell left in the terminal's default background would
        // read as -1.
        ASSERT_EQ(shown.bg, 0) << when << " at " << row << "," << col;
      }
    }
  }

  gbk::GbkText gbk_{"UTF-8"};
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
    EmulatedTerminal terminal(30, 60, EmulatedTerminal::Wrap::late, ambiguous);
    con::ScreenModel screen(60, 30);
    std::string out;
    painter.paint(screen, out);
    terminal.feed(out);

    // Random glyphs, blanks and colours all over the screen, painted in steps.
    // A long text changes more columns of a row than an update of the game
    // does, and more bytes than the painter gathers at once.
    const char* const glyphs[] = {GBK("■"),  GBK("●"), " ",
                                  GBK("云"), "a",      GBK("┏"),
                                  GBK("："), "  ",     GBK("云阶叠星谣■●┏：abcdefghijklmnopqrstuvwxyz0123456789")};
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

TEST_F(TerminalPainterTest, AWidthLearntLateRedrawsEveryGlyphAsWideAsTheTerminalDrawsIt) {
  // The width probe's answer can come after the first screen: the glyphs
  // painted before it, one column wide, must not be taken for the new width.
  con::set_ambiguous_width(1);
  con::TerminalPainter painter(gbk_, traits());
  painter.set_size(5, 20);
  EmulatedTerminal terminal(5, 20, EmulatedTerminal::Wrap::late, 2);
  con::ScreenModel screen(20, 5);
  screen.move(1, 2);
  screen.write(GBK("■●■x云"));
  std::string out;
  painter.paint(screen, out);
  con::set_ambiguous_width(2);
  painter.invalidate();
  out.clear();
  painter.paint(screen, out);
  terminal.feed(out);
  expect_shows(terminal, screen, "after the width came");
  screen.move(1, 4);
  screen.write(GBK("■"));  // a glyph the painter has seen, now two columns wide
  screen.move(2, 0);
  screen.write(GBK("●■"));
  out.clear();
  painter.paint(screen, out);
  terminal.feed(out);
  expect_shows(terminal, screen, "drawn after the width came");
  con::set_ambiguous_width(1);
}

TEST_F(TerminalPainterTest, AfterTheLastColumnTheCursorIsPlacedAfresh) {
  // Where the cursor stands after a glyph in the last column depends on the
  // terminal; the painter must not count on it for the next cell it writes.
  for (bool wraps_late : {true, false}) {
    con::TerminalTraits t = traits();
    t.wraps_late = wraps_late;
    con::TerminalPainter painter(gbk_, t);
    painter.set_size(5, 10);
    EmulatedTerminal terminal(5, 10, wraps_late ? EmulatedTerminal::Wrap::late : EmulatedTerminal::Wrap::at_once);
    con::ScreenModel screen(10, 5);
    screen.set_cursor_visible(false);  // no cursor placed at the end of a paint
    std::string out;
    painter.paint(screen, out);
    terminal.feed(out);
    // A step that fills the last column (9, or 8 and 9 for the Chinese character) is followed by
    // one elsewhere, twice on the same row and once on the next.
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

TEST_F(TerminalPainterTest, AGlyphOverTheBottomRightCellOfATerminalThatScrollsThereIsLeftOut) {
  // Writing the bottom-right cell of a terminal that wraps at once scrolls
  // it: a double-byte glyph across the last two columns of the last row
  // cannot be written whole, and must not stop the paint (it once looped
  // there for good). The glyph stays unwritten, the cells before it show.
  con::TerminalTraits t = traits();
  t.wraps_late = false;
  con::TerminalPainter painter(gbk_, t);
  painter.set_size(5, 10);
  EmulatedTerminal terminal(5, 10, EmulatedTerminal::Wrap::at_once);
  // Written there, the glyph would scroll the screen copy too: it gets
  // there from a screen copy one row taller, cut to the terminal's size.
  con::ScreenModel screen(10, 6);
  screen.set_cursor_visible(false);
  screen.move(4, 6);
  screen.write(GBK("ab云"));
  screen.resize(10, 5);
  std::string out;
  painter.paint(screen, out);
  terminal.feed(out);
  EXPECT_EQ(terminal.at(4, 6).glyph, L'a');
  EXPECT_EQ(terminal.at(4, 7).glyph, L'b');
  EXPECT_EQ(terminal.at(4, 8).glyph, L' ');
  EXPECT_EQ(terminal.at(0, 0).glyph, L' ');  // nothing scrolled
  // A change beside it is painted as well.
  screen.move(4, 0);
  screen.write("z");
  out.clear();
  painter.paint(screen, out);
  terminal.feed(out);
  EXPECT_EQ(terminal.at(4, 0).glyph, L'z');
  EXPECT_EQ(terminal.at(4, 8).glyph, L' ');
}

TEST_F(TerminalPainterTest, MovesLeftOnRowsWiderThanAHundredColumns) {
  // From column 100 on, a column address takes one byte more than a short
  // motion: the painter must still move left with one, never with a negative
  // rightward motion, which terminals ignore.
  con::TerminalPainter painter(gbk_, traits());
  painter.set_size(4, 130);
  EmulatedTerminal terminal(4, 130);
  con::ScreenModel screen(130, 4);
  std::string out;
  painter.paint(screen, out);
  terminal.feed(out);
  // The steps run left from column 120 to 101, jump right to 128, go back past 100 and end on
  // another row.
  const struct {
    int row, col;
    const char* text;
  } steps[] = {{1, 120, "x"}, {1, 119, "y"}, {1, 112, GBK("云")}, {1, 105, "z"},
               {1, 101, "w"}, {1, 128, "v"}, {1, 99, "u"},        {2, 125, "t"}};
  for (const auto& step : steps) {
    screen.move(step.row, step.col);
    screen.write(step.text);
    out.clear();
    painter.paint(screen, out);
    terminal.feed(out);
    expect_shows(terminal, screen, step.text);
  }
}

TEST_F(TerminalPainterTest, AMovedPieceCostsAFewDozenBytes) {
  con::TerminalPainter painter(gbk_, traits());
  painter.set_size(30, 60);
  con::ScreenModel screen(60, 30);
  // Keeps the bytes that place a visible cursor out of the count below.
  screen.set_cursor_visible(false);
  std::string out;
  painter.paint(screen, out);
  // Draws three blocks in row 1 and one under the middle one; a block is two columns wide, hence
  // the even offsets.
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
  // Erasing and drawing again both happen before the next paint, so only the net change is
  // written: columns 16 and 22 in row 1, 18 and 20 in row 2. The blocks shared by both positions
  // cost nothing.
  draw_t(16, " ");
  draw_t(18, GBK("■"));
  out.clear();
  painter.paint(screen, out);
  EXPECT_LT(out.size(), 45u) << "a T moved one column right";
}

TEST_F(TerminalPainterTest, ASmallTerminalShowsWhatFitsAndTheSizeNeeded) {
  con::TerminalPainter painter(gbk_, traits());
  painter.set_size(15, 40);
  EmulatedTerminal terminal(15, 40);
  con::ScreenModel screen(110, 30);
  screen.write("12345");
  std::string out;
  painter.paint(screen, out);
  terminal.feed(out);
  EXPECT_EQ(terminal.at(0, 4).glyph, L'5');
  std::wstring notice;
  // Right halves read as 0 and are skipped, so each Chinese character enters the notice once and
  // the first 16 characters end with the 30.
  for (int col = 0; col < 40; ++col)
    if (terminal.at(14, col).glyph != 0) notice += terminal.at(14, col).glyph;
  EXPECT_EQ(notice.substr(0, 16), L"窗口太小，需要 110 x 30");
}

}  // namespace

namespace {

TEST_F(TerminalPainterTest, FewerColoursShowTheBrightOnesInBold) {
  // Attribute 0x0C is bright red: 91 with 256 colours, bold and 31 with 8, and bold alone with
  // none. With 8 colours 0x0F needs only bold, because its base colour is the light grey already
  // in use.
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
    // Sets the starting colour, so that the next paint contains just the change to the tested
    // attribute.
    painter.paint(screen, out);  // blank, in light grey on black
    screen.set_attr(c.attr);
    screen.write("x");
    out.clear();
    painter.paint(screen, out);
    // The x is part of the search, so the colour sequence must stand directly before the glyph.
    EXPECT_NE(out.find(std::string(c.sgr) + "x"), std::string::npos)
        << c.colours << " colours, attribute " << c.attr << ": " << out;
    if (c.colours == 0) {
      // Foreground codes 30 to 37 begin this way; a cursor address for row 3 would too, but the
      // screen has only two rows.
      EXPECT_EQ(out.find("\x1b[3"), std::string::npos) << "no colour codes";
    }
  }
}

}  // namespace

namespace {

TEST(Terminfo, DelaysNeverReachTheTerminalAsText) {
  ASSERT_TRUE(con::terminfo::load_terminal_type("vt100"));
  // Terminfo writes a delay as "$<" with a number and ">"; sent unprocessed, it would appear on
  // the screen as text.
  for (const std::string& sequence : {con::terminfo::reset_attributes(), con::terminfo::blank_screen(),
                                      con::terminfo::move_to(3, 4), con::terminfo::keypad_transmit()})
    EXPECT_EQ(sequence.find("$<"), std::string::npos) << sequence;
  // Row and column count from zero here but from one in the sequence, so 3 and 4 become 4 and 5.
  EXPECT_EQ(con::terminfo::move_to(3, 4), "\x1b[4;5H");
  ASSERT_TRUE(con::terminfo::load_terminal_type("xterm-256color"));  // as the other tests expect
}

}  // namespace
