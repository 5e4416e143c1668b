/*
 * Paints a table of fixed texts on the console.
 */
#include "frontend/screen_item.h"

#include "console/console.h"

namespace frontend {

void draw_items(const ScreenItem* items, int count) {
  // Unlike any colour from 0 up, so the first item sets its own.
  int colour = -1;
  for (int i = 0; i < count; ++i) {
    if (items[i].colour != colour) con::color(colour = items[i].colour);
    con::gotoxy(items[i].row, items[i].col);
    con::print("%s", items[i].text);
  }
}

}  // namespace frontend
