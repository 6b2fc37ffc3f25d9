#pragma once

namespace window {

// How many more files the process may open now, under its limit of open
// files (`ulimit -n`); a large number where the limit is high.
int free_descriptors();

// What a window needs beyond what the process has open, measured on X11:
// two connections to the X server, and one file at a time for the locale's
// tables that the window's title goes through. Fewer, and the display
// cannot be opened, or the window opens without its title.
inline constexpr int DESCRIPTORS_A_WINDOW_NEEDS = 3;

}  // namespace window
