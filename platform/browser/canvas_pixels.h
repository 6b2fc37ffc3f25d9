#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/core/picture.h"

namespace browser {

// The EGA's default 16-colour palette by colour attribute, as the canvas's
// RGBA bytes in memory (red first, then green, blue, opaque alpha), read as
// one little-endian word. The program never changes it.
constexpr std::uint32_t rgba(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return 0xFF000000u | std::uint32_t{blue} << 16 | std::uint32_t{green} << 8 | red;
}
inline constexpr std::array<std::uint32_t, 16> EGA_RGBA = {
    rgba(0, 0, 0),     rgba(0, 0, 170),    rgba(0, 170, 0),    rgba(0, 170, 170),
    rgba(170, 0, 0),   rgba(170, 0, 170),  rgba(170, 85, 0),   rgba(170, 170, 170),
    rgba(85, 85, 85),  rgba(85, 85, 255),  rgba(85, 255, 85),  rgba(85, 255, 255),
    rgba(255, 85, 85), rgba(255, 85, 255), rgba(255, 255, 85), rgba(255, 255, 255),
};

// The page's colours, row by row from the top, as the canvas's image data.
void page_to_rgba(const Page& page, std::span<std::uint32_t, PAGE_PIXELS> pixels);

}  // namespace browser
