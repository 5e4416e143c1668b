#pragma once
// A console attached to the layer for as long as the guard lives. The guard
// detaches it on every way out of a test, a failed ASSERT's early return too,
// and before the console itself goes when it is declared after the console.

#include "console/backend.h"
#include "console/console.h"

namespace test_console {

class Attached {
 public:
  explicit Attached(con::Backend& console) { con::attach(&console); }
  ~Attached() { con::attach(nullptr); }
  Attached(const Attached&) = delete;
  Attached& operator=(const Attached&) = delete;
};

}  // namespace test_console
