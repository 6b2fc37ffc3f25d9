#pragma once

#include <string>

namespace window {

// How many more files the process may open now, under its limit of open
// files (`ulimit -n`); a large number where the limit is high.
int free_descriptors();

// What a window needs beyond what the process has open, measured on X11:
// two connections to the X server, and one file at a time for the locale's
// tables that the window's title goes through. Fewer, and the display
// cannot be opened, or the window opens without its title.
inline constexpr int DESCRIPTORS_A_WINDOW_NEEDS = 3;

// `failure` with the reason SDL has no message for: ": too many open files"
// when fewer than a window needs are free.
std::string with_open_files_cause(std::string failure);

}  // namespace window
