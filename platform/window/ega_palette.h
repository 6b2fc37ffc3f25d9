#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/core/picture.h"

namespace window {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The EGA's default 16-colour palette, indexed by colour attribute. The
// program never changes it.
inline constexpr std::array<Rgb, 16> EGA_PALETTE = {{
    {0, 0, 0},
    {0, 0, 170},
    {0, 170, 0},
    {0, 170, 170},
    {170, 0, 0},
    {170, 0, 170},
    {170, 85, 0},
    {170, 170, 170},
    {85, 85, 85},
    {85, 85, 255},
    {85, 255, 85},
    {85, 255, 255},
    {255, 85, 85},
    {255, 85, 255},
    {255, 255, 85},
    {255, 255, 255},
}};

// One opaque pixel in SDL's ARGB8888 layout.
constexpr std::uint32_t to_argb(Rgb colour) {
    return 0xFF000000u | std::uint32_t{colour.red} << 16 | std::uint32_t{colour.green} << 8 |
           std::uint32_t{colour.blue};
}

// The page's colours, row by row from the top, ready for the window's texture.
void page_to_argb(const Page& page, std::span<std::uint32_t, PAGE_PIXELS> pixels);

}  // namespace window
