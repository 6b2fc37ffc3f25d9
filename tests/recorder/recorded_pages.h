#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/picture.h"
#include "platform/recorder/pixel_scale.h"

// The EGA's colours as a viewer must show them, written out.
inline constexpr std::array<std::array<std::uint8_t, 3>, 16> EGA_RGB = {{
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

struct PagePixel {
    int x;
    int y;
    std::uint8_t colour;
};

// A black page with these pixels set.
inline Page page_with(std::initializer_list<PagePixel> pixels) {
    Page page{};
    for (const PagePixel& pixel : pixels) {
        page[static_cast<std::size_t>(pixel.y * SCREEN_WIDTH + pixel.x)] = pixel.colour;
    }
    return page;
}

struct Shown {
    Page page;
    std::uint32_t refreshes;
};

// Pages that reach each edge, change back, and hold every colour at odd and
// even columns, so that half-bytes and the edges of rectangles show.
inline std::vector<Shown> varied_pages() {
    Page colours{};
    for (int colour = 0; colour < 16; ++colour) {
        colours[static_cast<std::size_t>(77 * SCREEN_WIDTH + 101 + colour)] =
            static_cast<std::uint8_t>(colour);
        colours[static_cast<std::size_t>(78 * SCREEN_WIDTH + 150 + 2 * colour)] =
            static_cast<std::uint8_t>(15 - colour);
    }
    return {
        {Page{}, 1},
        {page_with({{0, 0, 9}}), 2},
        {page_with({{0, 0, 9}, {319, 199, 9}}), 1},
        {page_with({{319, 199, 9}}), 3},
        {colours, 1},
        {page_with({{103, 77, 4}}), 7},
        {Page{}, 1},
    };
}

// The first place where `picture` (RGBA, the recording's size) does not
// show `page` at `scale` in opaque EGA colours, or empty.
inline std::string where_picture_differs(const std::vector<std::uint8_t>& picture, const Page& page,
                                         recorder::PixelScale scale) {
    const auto width = static_cast<std::size_t>(scale.width());
    if (picture.size() != width * static_cast<std::size_t>(scale.height()) * 4) {
        return "a picture of " + std::to_string(picture.size() / 4) + " pixels";
    }
    for (std::size_t y = 0; y < static_cast<std::size_t>(scale.height()); ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint8_t* seen = picture.data() + (y * width + x) * 4;
            const std::uint8_t colour =
                page[y / static_cast<std::size_t>(scale.down) * SCREEN_WIDTH +
                     x / static_cast<std::size_t>(scale.across)];
            const auto& want = EGA_RGB[colour];
            if (seen[0] != want[0] || seen[1] != want[1] || seen[2] != want[2] || seen[3] != 255) {
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                       std::to_string(seen[0]) + "," + std::to_string(seen[1]) + "," +
                       std::to_string(seen[2]) + "," + std::to_string(seen[3]) + ", not colour " +
                       std::to_string(colour);
            }
        }
    }
    return "";
}
