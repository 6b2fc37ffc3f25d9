/*
 * Makes an enlarged RGBA picture of the animation's visual page as it stands after a given number
 * of key polls. visual_page_after runs the program in memory and returns the page. still_scale
 * turns a wanted size into a block size or refuses it, and still_pixels fills one such block for
 * each page pixel.
 */
#include "app/still/still_picture.h"

#include <cstddef>
#include <cstring>

#include "animation/spindle_animation.h"
#include "platform/core/pixel_packing.h"
#include "platform/memory/memory_run.h"

namespace still {

namespace {

constexpr PackedPalette PNG_COLOURS = packed_palette(ByteOrder::rgba_bytes);
constexpr std::size_t BYTES_PER_PIXEL = sizeof(PackedPalette::value_type);
// A page pixel is 6/5 as tall as wide on a 4:3 monitor: 320 x 200 shown as
// 320 x 240.
constexpr int PIXEL_WIDTHS = 5;
constexpr int PIXEL_HEIGHTS = 6;

}  // namespace

Page visual_page_after(long polls) {
    memory::MemoryRun run;
    // Nothing here reads the event log, so recording is off before the run begins.
    run.set_recording(false);
    run.keys().stop_after_polls(polls);
    SpindleAnimation animation(run.platform());
    memory::run_until_end([&animation] { animation.run_program(); });
    return run.display().page(0);
}

std::optional<StillScale> still_scale(int width, int height) {
    constexpr int UNIT = PIXEL_WIDTHS * SCREEN_WIDTH;
    if (width <= 0 || width % UNIT != 0 || height * 4 != width * 3) return std::nullopt;
    // 1600 x 1200 is one unit, in blocks of 5 x 6; 3200 x 2400 is two, in blocks of 10 x 12.
    const int units = width / UNIT;
    return StillScale{units * PIXEL_WIDTHS, units * PIXEL_HEIGHTS};
}

std::vector<std::uint8_t> still_pixels(const Page& page, StillScale scale) {
    const auto width = static_cast<std::size_t>(SCREEN_WIDTH * scale.across);
    const auto height = static_cast<std::size_t>(SCREEN_HEIGHT * scale.down);
    std::vector<std::uint8_t> rgba(width * height * BYTES_PER_PIXEL);
    for (std::size_t y = 0; y < height; ++y) {
        const std::size_t row = y / static_cast<std::size_t>(scale.down);
        for (std::size_t x = 0; x < width; ++x) {
            const std::size_t column = x / static_cast<std::size_t>(scale.across);
            // The remainder keeps the index inside the palette whatever value the page holds.
            const std::uint8_t colour = page[row * SCREEN_WIDTH + column] % PNG_COLOURS.size();
            std::memcpy(&rgba[(y * width + x) * BYTES_PER_PIXEL], &PNG_COLOURS[colour],
                        BYTES_PER_PIXEL);
        }
    }
    return rgba;
}

}  // namespace still
