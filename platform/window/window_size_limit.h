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

// `size` brought within `largest`, side by side.
WindowSize within(WindowSize size, WindowSize largest);

}  // namespace window
