#include "console/posix/width_probe.h"

namespace con {

int ambiguous_width_from(const KeyEvent& event) {
  if (event.type != KeyEvent::Type::position_report) return 0;
  // The glyph was written from column 1: the cursor stands on column 2 after a
  // one-column glyph and on column 3 after a two-column one.
  return event.col == 3 ? 2 : 1;
}

}  // namespace con
