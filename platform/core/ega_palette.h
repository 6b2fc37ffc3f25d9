#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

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

// The palette as a picture file lists it: the red, green and blue of each
// colour in order.
constexpr std::array<std::uint8_t, 3 * EGA_PALETTE.size()> ega_palette_bytes() {
    std::array<std::uint8_t, 3 * EGA_PALETTE.size()> bytes{};
    for (std::size_t i = 0; i < EGA_PALETTE.size(); ++i) {
        bytes[3 * i] = EGA_PALETTE[i].red;
        bytes[3 * i + 1] = EGA_PALETTE[i].green;
        bytes[3 * i + 2] = EGA_PALETTE[i].blue;
    }
    return bytes;
}
