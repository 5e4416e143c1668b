#pragma once
// What the console layer's own files share: console.cpp keeps the attached
// console, the keys and the pace of the checks; typed_input.cpp the typed
// lines and the reads over them. For src/console/ alone.

#include "console/backend.h"

namespace con::layer {

// The attached console, or nullptr.
Backend* backend();
// The next key code, waiting for one; the console is brought up to date
// before the wait.
int next_code();
// The next keyboard check begins a new schedule (after a wait for a line).
void restart_pace();
// Whether a code is the marked prefix of an extended key.
inline bool is_prefix(int code) { return (code & kExtendedKeyMark) != 0; }

}  // namespace con::layer
