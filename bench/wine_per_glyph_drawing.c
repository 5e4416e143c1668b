/* The reference of the Windows console-call benchmark: a piece of four cells
 * moved the plainest way, each glyph with its own cursor move and standard
 * output holding nothing back. Ten falls of one row, then ten sideways
 * moves, 300 ms apart, each erasing the four cells with one space and
 * drawing them again in the piece's colour. Built with mingw-w64 by
 * bench/wine_console_calls.py. */
#include <stdio.h>
#include <windows.h>

static HANDLE out;

static void gotoxy(int row, int col) {
  COORD place = {(SHORT)col, (SHORT)row};
  SetConsoleCursorPosition(out, place);
}

/* A T piece with its box's top-left cell at well cell (row, col). */
static const int cells[4][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 1}};

static void draw(int row, int col, int erase) {
  for (int i = 0; i < 4; ++i) {
    gotoxy(row + cells[i][0], 2 * (col + cells[i][1]));
    if (erase)
      putchar(' ');
    else
      printf("\xA1\xF6"); /* the piece cell in GBK */
  }
}

static void step(int from_row, int from_col, int to_row, int to_col) {
  draw(from_row, from_col, 1);
  SetConsoleTextAttribute(out, 14);
  draw(to_row, to_col, 0);
  Sleep(300);
}

int main(void) {
  out = GetStdHandle(STD_OUTPUT_HANDLE);
  setvbuf(stdout, NULL, _IONBF, 0);
  SetConsoleOutputCP(936);
  SetConsoleTextAttribute(out, 14);
  draw(2, 8, 0);
  Sleep(1000);
  int row = 2, col = 8;
  for (int i = 0; i < 10; ++i, ++row) step(row, col, row + 1, col);
  for (int i = 0; i < 10; ++i) {
    const int to = i % 2 == 0 ? col - 1 : col + 1;
    step(row, col, row, to);
    col = to;
  }
  return 0;
}
