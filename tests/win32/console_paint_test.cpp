// The Windows console's paint plan: what the console
// shows after the planned calls, checked on a simulated console that takes
// them as the console does, and how many calls a move of the falling piece
// costs.

#include "console/win32/console_paint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/game_screen.h"
#include "core_well.h"
#include "gbk/gbk.h"
#include "gbk/gbk_bytes.h"

namespace {

using con::win32::ConsoleCall;
using con::win32::ConsolePainter;

// A console of cols x rows cells taking the calls: a byte a cell at the
// cursor, in the attribute in force, no wrap at the end of a row.
struct SimulatedConsole {
  SimulatedConsole(int cols, int rows, char fill = '#')
      : cols(cols), rows(rows), bytes(static_cast<std::size_t>(cols) * rows, fill), attrs(bytes.size(), 0x4F) {}

  void take(const std::vector<ConsoleCall>& calls) {
    for (const ConsoleCall& call : calls) {
      switch (call.kind) {
        case ConsoleCall::Kind::move:
          ASSERT_TRUE(call.row >= 0 && call.row < rows && call.col >= 0 && call.col < cols)
              << "move to (" << call.row << ", " << call.col << ")";
          row = call.row;
          col = call.col;
          break;
        case ConsoleCall::Kind::attr:
          attr = call.attr;
          break;
        case ConsoleCall::Kind::text:
          // A double-byte character shows only when both its bytes come in one write.
          for (std::size_t i = 0; i < call.bytes.size(); ++i) {
            const auto byte = static_cast<unsigned char>(call.bytes[i]);
            const bool pair = gbk::is_lead_byte(byte) && i + 1 < call.bytes.size();
            put(byte < 0x80 || pair ? byte : '?');
            if (pair) put(call.bytes[++i]);
          }
          break;
        case ConsoleCall::Kind::cursor:
          visible = call.visible;
          break;
      }
    }
  }
  void put(char byte) {
    bytes[static_cast<std::size_t>(row) * cols + col] = byte;
    attrs[static_cast<std::size_t>(row) * cols + col] = attr;
    if (col + 1 < cols) ++col;
  }
  std::string row_text(int r) const { return bytes.substr(static_cast<std::size_t>(r) * cols, cols); }

  int cols, rows;
  std::string bytes;
  std::vector<std::uint16_t> attrs;
  int row = 0, col = 0;
  std::uint16_t attr = 0;
  bool visible = true;
};

// The console shows the screen copy wherever both reach (a double-byte
// character cut by the console's edge as a blank, a control byte as a
// blank), blanks beyond the copy, and a blank in the right background.
void expect_shows(const SimulatedConsole& console, const con::ScreenModel& screen, int rows, const char* what) {
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < console.cols; ++c) {
      char byte = ' ';
      std::uint16_t attr = 7;
      if (r < screen.rows() && c < screen.cols()) {
        const con::Cell& cell = screen.at(r, c);
        attr = cell.attr;
        const bool cut = cell.part == con::CellPart::lead ? c + 1 >= console.cols : false;
        if (cell.part == con::CellPart::lead && !cut) byte = static_cast<char>(cell.code >> 8);
        if (cell.part == con::CellPart::trail) byte = static_cast<char>(cell.code & 0xFF);
        if (cell.part == con::CellPart::single && cell.code >= 0x20 && cell.code != 0x7F)
          byte = static_cast<char>(cell.code);
      }
      const std::size_t at = static_cast<std::size_t>(r) * console.cols + c;
      ASSERT_EQ(console.bytes[at], byte) << what << ": byte at (" << r << ", " << c << ")";
      if (byte == ' ')
        ASSERT_EQ(console.attrs[at] & 0xF0, attr & 0xF0) << what << ": background at (" << r << ", " << c << ")";
      else
        ASSERT_EQ(console.attrs[at], attr) << what << ": attribute at (" << r << ", " << c << ")";
    }
  }
}

class Win32PaintTest : public core_well::CoreTest {
 protected:
  // Plans a present, lets the console take it and returns the count of calls.
  std::size_t present(SimulatedConsole& console) {
    std::vector<ConsoleCall> calls;
    painter.plan(con::screen(), calls);
    console.take(calls);
    con::screen().clear_dirty();
    return calls.size();
  }

  ConsolePainter painter;
};

TEST_F(Win32PaintTest, AMoveOfThePieceCostsAtMostEightCalls) {
  struct Move {
    const char* what;
    int to_row, to_col;
  };
  const Move moves[] = {{"gravity step", 11, 8}, {"left", 10, 7}, {"right", 10, 9}};
  for (int kind = 0; kind < 7; ++kind) {
    for (int rotation = 0; rotation < 4; ++rotation) {
      for (const Move& move : moves) {
        const std::string what =
            std::string(move.what) + ", kind " + std::to_string(kind) + " rotation " + std::to_string(rotation);
        painter = ConsolePainter();
        painter.set_visible(60, 30);
        SimulatedConsole console(60, 30);
        con::cls();
        con::color(15);
        con::inter_face();
        con::hidden_cursor();
        // The drop loop's order: erase, move, choose the piece's colour, draw.
        const auto step = [&](int from_row, int from_col, int to_row, int to_col) {
          game::draw_kong(kind, rotation, from_row, from_col);
          con::color(kind == 0 ? 14 : kind);
          game::draw_dia(kind, rotation, to_row, to_col);
          return present(console);
        };
        con::color(kind == 0 ? 14 : kind);
        game::draw_dia(kind, rotation, 9, 8);
        present(console);
        step(9, 8, 10, 8);  // as the piece falls
        EXPECT_LE(step(10, 8, move.to_row, move.to_col), 8u) << what;
        expect_shows(console, con::screen(), 30, what.c_str());
      }
    }
  }
}

// Two changes of a row with blanks of another colour between them go out as
// one run: on black, a blank in the colour in force looks the same.
TEST_F(Win32PaintTest, BlanksTakeTheColourInForce) {
  painter.set_visible(60, 30);
  SimulatedConsole console(60, 30);
  con::color(15);
  con::cls();
  present(console);
  con::color(12);
  con::gotoxy(1, 2);
  con::put_char('a');
  con::gotoxy(1, 6);
  con::put_char('b');
  EXPECT_EQ(present(console), 3u);  // move, colour, "a   b"
  expect_shows(console, con::screen(), 30, "two changes with blanks between");
}

TEST_F(Win32PaintTest, RowChangesShowAsTheScreenCopyHoldsThem) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, std::string>> before, after;  // (column, GBK text) written on row 1 in turn
  };
  const Case cases[] = {
      {"a double-byte character one column further right", {{3, GBK("名字")}}, {{4, GBK("名字")}}},
      {"a double-byte character one column further left", {{4, GBK("名字")}}, {{3, GBK("名字")}}},
      {"a single byte over a trail", {{3, GBK("名字")}}, {{4, "x"}}},
      {"a character with the same lead byte", {{3, GBK("啊")}}, {{3, GBK("阿")}}},
      {"a single byte over a lead", {{3, GBK("名字")}}, {{5, "x"}}},
      {"changes far apart", {{0, "abc"}, {15, "def"}}, {{0, "X"}, {19, "Y"}}},
      {"a control byte shows as a blank", {{2, "abc"}}, {{3, "\x07"}}},
  };
  for (const Case& c : cases) {
    painter = ConsolePainter();
    painter.set_visible(20, 3);
    SimulatedConsole console(20, 3);
    con::set_size(20, 3);
    con::cls();
    for (const auto& [col, text] : c.before) {
      con::gotoxy(1, col);
      con::print("%s", text.c_str());
    }
    present(console);
    con::color(12);
    for (const auto& [col, text] : c.after) {
      con::gotoxy(1, col);
      con::print("%s", text.c_str());
    }
    present(console);
    expect_shows(console, con::screen(), 3, c.what);
  }
}

// A console window smaller than the screen: what fits, the notice over its
// last row, and everything once the window is large enough again.
TEST_F(Win32PaintTest, SmallWindowShowsWhatFitsAndTheNotice) {
  con::set_size(110, 30);
  con::cls();
  con::color(13);
  for (int row = 0; row < 30; ++row) {
    con::gotoxy(row, 60);
    con::print(GBK("%02d 云阶叠星谣 ..."), row);
  }
  con::gotoxy(5, 79);
  con::print(GBK("名"));  // cut in half by the window's edge
  con::gotoxy(10, 20);
  con::screen().set_cursor_visible(true);

  painter.set_visible(80, 24);
  SimulatedConsole small(80, 24);
  present(small);
  expect_shows(small, con::screen(), 23, "the rows that fit");
  const std::string notice = GBK("窗口太小，需要 110 x 30");
  EXPECT_EQ(small.row_text(23), notice + std::string(80 - notice.size(), ' '));
  EXPECT_EQ(small.attrs[23 * 80], 0x0E);
  EXPECT_TRUE(small.visible);
  EXPECT_EQ(small.row, 10);
  EXPECT_EQ(small.col, 20);

  con::gotoxy(23, 5);  // under the notice: the cursor does not show
  present(small);
  EXPECT_FALSE(small.visible);

  painter.set_visible(120, 35);
  SimulatedConsole large(120, 35);
  present(large);
  expect_shows(large, con::screen(), 35, "the window made larger");
  EXPECT_TRUE(large.visible);
  EXPECT_EQ(large.row, 23);
  EXPECT_EQ(large.col, 5);
}

}  // namespace
