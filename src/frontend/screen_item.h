#pragma once
// A fixed text of a screen: where it stands, its colour number and its GBK text.

namespace frontend {

struct ScreenItem {
  int row;
  int col;
  int colour;
  const char* text;
};

// Draws items in order; the colour is set before the cursor move, and only
// where it changes.
void draw_items(const ScreenItem* items, int count);

// The makers' names after the credits label (at most 40 columns after it).
extern const char* const kCredits;

}  // namespace frontend
