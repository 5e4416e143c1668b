/*
 * Checks that terminal_columns gives ambiguous glyphs the width last set with set_ambiguous_width,
 * while Chinese characters and full-width signs take two columns under either setting.
 */
#include "console/posix/glyph_width.h"

#include <gtest/gtest.h>

namespace {

TEST(GlyphWidth, FollowsTheProbedTerminal) {
  const wchar_t ambiguous[] = {L'■', L'●', L'┏', L'┛', L'←', L'→', L'▽'};
  const wchar_t wide[] = {L'云', L'：', L'～', L'￣', L'＾'};
  for (int probed : {1, 2}) {
    con::set_ambiguous_width(probed);
    for (wchar_t glyph : ambiguous) {
      EXPECT_EQ(con::terminal_columns(glyph), probed) << static_cast<int>(glyph);
    }
    for (wchar_t glyph : wide) {
      EXPECT_EQ(con::terminal_columns(glyph), 2) << static_cast<int>(glyph);
    }
  }
}

}  // namespace
