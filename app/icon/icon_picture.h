#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/picture.h"

namespace icon {

// A page of the finished drawing: the program run in memory, without keys,
// until the drawing is done and playback has begun.
Page finished_page();

// The page as a square icon of `size` x `size` pixels, RGBA row by row from
// the top: the picture at its 4:3 shape, as wide as the icon and centred,
// transparent above and below. Each icon pixel takes the colour (from the
// EGA palette) of the pixels under it that are not black, the commonest if
// several, so that no dot is lost at small sizes; else it is black.
std::vector<std::uint8_t> icon_pixels(const Page& page, int size);

}  // namespace icon
