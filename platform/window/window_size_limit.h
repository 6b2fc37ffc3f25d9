#pragma once

#include <span>

#include "platform/core/picture_layout.h"

namespace window {

struct WindowSize {
    int width = 0;
    int height = 0;

    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// The largest window worth drawing: as large as all the displays together
// (a larger one shows nothing more, and would cost memory in proportion:
// the window's pixels, the finished pages), and never below the opening
// size. With no display known, a bound above any display made so far.
WindowSize largest_useful_window(std::span<const PixelRect> display_bounds, WindowSize opening);

// The least window that keeps the picture legible: the page at 320x240,
// its pixels one screen pixel wide. A window manager refuses a window
// smaller than the least size its window asks for.
inline constexpr WindowSize LEAST_LEGIBLE{320, 240};

// The least size a window that opened at `opened` asks for: LEAST_LEGIBLE,
// but never more than it opened at, where the screen has no room for it
// (the window opens at the largest 4:3 size that fits).
WindowSize least_window(WindowSize opened);

// `size` brought within `largest`, side by side.
WindowSize within(WindowSize size, WindowSize largest);

}  // namespace window
