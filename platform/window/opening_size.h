#pragma once

#include "platform/window/window_size_limit.h"

namespace window {

// The size the window opens at: `preferred` where it fits within the usable
// area of the display (the display less the desktop's panels), else the
// largest 4:3 size that does, so that no part of a new window lies off a
// small screen. An area not known (no side above 0) leaves `preferred`.
WindowSize opening_size(WindowSize usable, WindowSize preferred);

// The window manager's frame around a window: its title bar and borders.
struct FrameExtents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

// The room left for the window within `usable` once its frame is around it.
WindowSize room_inside_frame(WindowSize usable, FrameExtents frame);

}  // namespace window
