#pragma once

#include <memory>

#include "platform/core/screen.h"

// Where the picture goes, tried in order at the first select_screen: a window
// on a real display, else the terminal on standard output, else none (the
// host then takes the fatal path). `keys_from_terminal` is false when
// standard input is redirected.
std::unique_ptr<Screen> open_first_screen(bool keys_from_terminal);
