#include "app/icon/icon_picture.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "animation/spindle_animation.h"
#include "platform/core/picture_shape.h"
#include "platform/core/pixel_packing.h"
#include "platform/memory/memory_run.h"

namespace icon {

namespace {

// Well beyond the polls of the whole drawing (one per cross-section, 2472):
// playback leaves pages 1 to 6 as the drawing made them.
constexpr long POLLS_PAST_THE_DRAWING = 10'000;
// Any of the six pages will do: each holds every spindle.
constexpr int ICON_PAGE = 1;
constexpr std::size_t COLOURS = 16;
constexpr PackedPalette PNG_COLOURS = packed_palette(ByteOrder::rgba_bytes);
constexpr std::size_t BYTES_PER_PIXEL = sizeof(PackedPalette::value_type);

// The first pixel of a row or column of `source` pixels that the icon's
// pixel `index` of `count` covers, and the one past its last: every pixel it
// covers even in part.
struct Span {
    int first;
    int end;
};
Span covered(int index, int count, int source) {
    return {index * source / count, ((index + 1) * source + count - 1) / count};
}

}  // namespace

Page finished_page() {
    memory::MemoryRun run;
    run.set_recording(false);
    run.keys().stop_after_polls(POLLS_PAST_THE_DRAWING);
    SpindleAnimation animation(run.platform());
    memory::run_until_end([&animation] { animation.run_program(); });
    return run.display().page(ICON_PAGE);
}

std::vector<std::uint8_t> icon_pixels(const Page& page, int size) {
    // Icons are small: the nearest shape to 4:3 keeps the picture's
    // proportions best.
    const PixelRect picture = fit_picture_shape(size, size, ShapeRounding::nearest);
    const int height = picture.height;
    const int top = picture.y;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) *
                                   BYTES_PER_PIXEL);
    for (int y = 0; y < height; ++y) {
        const Span rows = covered(y, height, SCREEN_HEIGHT);
        for (int x = 0; x < size; ++x) {
            const Span columns = covered(x, size, SCREEN_WIDTH);
            std::array<int, COLOURS> counts{};
            for (int row = rows.first; row < rows.end; ++row) {
                for (int column = columns.first; column < columns.end; ++column) {
                    const auto at = static_cast<std::size_t>(row * SCREEN_WIDTH + column);
                    ++counts[page[at] % COLOURS];
                }
            }
            std::size_t colour = 0;
            for (std::size_t c = 1; c < COLOURS; ++c) {
                if (counts[c] > counts[colour] || (colour == 0 && counts[c] > 0)) colour = c;
            }
            const auto at = (static_cast<std::size_t>(top + y) * static_cast<std::size_t>(size) +
                             static_cast<std::size_t>(x)) *
                            BYTES_PER_PIXEL;
            std::memcpy(&rgba[at], &PNG_COLOURS[colour], BYTES_PER_PIXEL);
        }
    }
    return rgba;
}

}  // namespace icon
