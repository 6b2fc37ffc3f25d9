#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/picture.h"

namespace still {

// The visual page of a run without keys after its first `polls` key polls:
// during the drawing, one poll per cross-section; beyond its 2472, playback.
Page visual_page_after(long polls);

// Whole pixels for each page pixel at the 4:3 shape of the monitors the
// picture was made for, each 1.2 times as tall as wide: `width` must be a
// multiple of 1600 (5 x 320) for `height` to be whole, and 3/4 of it.
struct StillScale {
    int across;  // screen pixels per page pixel across
    int down;    // and down
};
std::optional<StillScale> still_scale(int width, int height);

// The page at that scale, RGBA row by row from the top, in the EGA's colours.
std::vector<std::uint8_t> still_pixels(const Page& page, StillScale scale);

}  // namespace still
