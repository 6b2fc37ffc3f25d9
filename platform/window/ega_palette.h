#pragma once

#include <cstdint>
#include <span>

#include "platform/core/ega_palette.h"
#include "platform/core/picture.h"

namespace window {

// One opaque pixel in SDL's ARGB8888 layout.
constexpr std::uint32_t to_argb(Rgb colour) {
    return 0xFF000000u | std::uint32_t{colour.red} << 16 | std::uint32_t{colour.green} << 8 |
           std::uint32_t{colour.blue};
}

// The page's colours, row by row from the top, ready for the window's texture.
void page_to_argb(const Page& page, std::span<std::uint32_t, PAGE_PIXELS> pixels);

}  // namespace window
