#include "app/icon/small_icon.h"

#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <variant>

#include "animation/spindle_animation.h"
#include "platform/core/pixel_packing.h"
#include "platform/memory/memory_run.h"

namespace icon {

namespace {

// As for the picture icons: well past the polls of the whole drawing.
constexpr long POLLS_PAST_THE_DRAWING = 10'000;
constexpr PackedPalette PNG_COLOURS = packed_palette(ByteOrder::rgba_bytes);
constexpr std::size_t BYTES_PER_PIXEL = sizeof(PackedPalette::value_type);

// The square middle of the 4:3 picture: all 200 rows, and the 240 columns
// that are as wide on the monitor (a pixel is 1.2 times as tall as wide).
constexpr int CROP_LEFT = 40;
constexpr int CROP_WIDTH = 240;
constexpr int CROP_HEIGHT = SCREEN_HEIGHT;

// The axis and the outermost rail on each side: the four of eight that keep
// a cross-section's width at a size where the eight would touch.
constexpr std::array<bool, 8> RAILS_SHOWN = {true, false, false, true, false, false, false, true};
// The axis is drawn by rails 0 and 4 alike: once is enough.

// Two dots of one rail are this many icon pixels apart at least, across or
// down, so that a pixel between them stays dark.
constexpr int DOT_SPACING = 2;

struct Cell {
    int x;
    int y;
};

}  // namespace

std::vector<RailDot> drawing_dots() {
    memory::MemoryRun run;
    run.log().set_digesting(false);
    run.keys().stop_after_polls(POLLS_PAST_THE_DRAWING);
    SpindleAnimation animation(run.platform());
    memory::run_until_end([&animation] { animation.run_program(); });

    std::vector<RailDot> dots;
    int rail = 0;
    for (const memory::Event& event : run.log().events()) {
        if (std::holds_alternative<memory::Poll>(event)) rail = 0;
        const auto* plot = std::get_if<memory::Plot>(&event);
        if (plot == nullptr) continue;
        const std::optional<Pixel> pixel = run.display().pixel_of(plot->x, plot->y);
        if (plot->drawn && pixel) {
            const Page& page = run.display().page(plot->page);
            const auto at = static_cast<std::size_t>(pixel->row * SCREEN_WIDTH + pixel->column);
            dots.push_back({*pixel, page[at], rail});
        }
        ++rail;
    }
    return dots;
}

std::vector<std::uint8_t> small_icon_pixels(const std::vector<RailDot>& dots, int size) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) *
                                   BYTES_PER_PIXEL);
    for (std::size_t at = 0; at < rgba.size(); at += BYTES_PER_PIXEL) {
        std::memcpy(&rgba[at], &PNG_COLOURS[0], BYTES_PER_PIXEL);
    }
    std::array<std::optional<Cell>, RAILS_SHOWN.size()> last{};
    for (const RailDot& dot : dots) {
        const auto rail = static_cast<std::size_t>(dot.rail);
        if (rail >= RAILS_SHOWN.size() || !RAILS_SHOWN[rail]) continue;
        const int column = dot.pixel.column - CROP_LEFT;
        const int row = dot.pixel.row;
        if (column < 0 || column >= CROP_WIDTH || row < 0 || row >= CROP_HEIGHT) continue;
        const Cell cell{column * size / CROP_WIDTH, row * size / CROP_HEIGHT};
        if (last[rail] && std::abs(cell.x - last[rail]->x) < DOT_SPACING &&
            std::abs(cell.y - last[rail]->y) < DOT_SPACING) {
            continue;
        }
        last[rail] = cell;
        const auto at = (static_cast<std::size_t>(cell.y) * static_cast<std::size_t>(size) +
                         static_cast<std::size_t>(cell.x)) *
                        BYTES_PER_PIXEL;
        std::memcpy(&rgba[at], &PNG_COLOURS[dot.colour % PNG_COLOURS.size()], BYTES_PER_PIXEL);
    }
    return rgba;
}

}  // namespace icon
