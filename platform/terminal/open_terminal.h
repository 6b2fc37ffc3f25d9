#pragma once

#include <memory>

#include "platform/core/clock.h"
#include "platform/core/screen.h"

namespace terminal {

// The terminal on standard output, full screen; null when standard output is
// not a terminal or the terminal cannot place the cursor. `keys_from_terminal`
// is false when standard input is redirected and keys come from it instead.
// Paced on `clock`.
std::unique_ptr<Screen> open_terminal(bool keys_from_terminal, Clock& clock);

}  // namespace terminal
