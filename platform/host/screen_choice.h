#pragma once

#include <memory>

#include "platform/host/screen.h"

// A window on a real display; null when there is none (no display, or only
// SDL's offscreen or dummy driver).
std::unique_ptr<Screen> open_window();

// The terminal on standard output, full screen; null when standard output is
// not a terminal. `keys_from_terminal` is false when standard input is
// redirected and keys come from it instead.
std::unique_ptr<Screen> open_terminal(bool keys_from_terminal);
