#include "platform/terminal/braille_encoder.h"

#include <algorithm>
#include <array>

#include "platform/terminal/terminal_colour.h"

namespace {

constexpr int DOTS_ACROSS = 2;
constexpr int DOTS_DOWN = 4;
// The logical shape of the picture: 320 x 240 on a 4:3 monitor.
constexpr int SHAPE_WIDTH = 4;
constexpr int SHAPE_HEIGHT = 3;

// The braille bit of the dot at (column, row) within a cell.
constexpr std::uint8_t DOT_BIT[DOTS_ACROSS][DOTS_DOWN] = {
    {0x01, 0x02, 0x04, 0x40},
    {0x08, 0x10, 0x20, 0x80},
};

}  // namespace

std::vector<BrailleEncoder::PixelSpan> BrailleEncoder::spans(int dots, int picture_dots,
                                                             int pixels) {
    std::vector<PixelSpan> result(static_cast<std::size_t>(dots));
    if (picture_dots <= 0) return result;
    const int first = (dots - picture_dots) / 2;
    if (picture_dots >= pixels) {
        // A pixel covers at least one dot: each dot shows the pixel under its
        // middle, so every pixel owns at least one dot.
        for (int d = 0; d < picture_dots; ++d) {
            const auto pixel =
                static_cast<std::uint16_t>((2 * d + 1) * pixels / (2 * picture_dots));
            result[static_cast<std::size_t>(first + d)] = {pixel,
                                                           static_cast<std::uint16_t>(pixel + 1)};
        }
        return result;
    }
    // A dot covers several pixels: each pixel belongs to the dot under its
    // middle, so the dots split the pixels between them and none is left out.
    for (int p = 0; p < pixels; ++p) {
        const int d = (2 * p + 1) * picture_dots / (2 * pixels);
        auto& span = result[static_cast<std::size_t>(first + d)];
        if (span.begin == span.end) span.begin = static_cast<std::uint16_t>(p);
        span.end = static_cast<std::uint16_t>(p + 1);
    }
    return result;
}

BrailleEncoder::BrailleEncoder(int columns, int rows)
    : columns_(std::max(columns, 0)), rows_(std::max(rows, 0)) {
    if (columns_ == 0 || rows_ == 0) columns_ = rows_ = 0;
    const int dots_across = columns_ * DOTS_ACROSS;
    const int dots_down = rows_ * DOTS_DOWN;
    int picture_across = dots_across;
    int picture_down = dots_down;
    if (dots_across * SHAPE_HEIGHT > dots_down * SHAPE_WIDTH) {
        picture_across = (dots_down * SHAPE_WIDTH * 2 + SHAPE_HEIGHT) / (SHAPE_HEIGHT * 2);
    } else {
        picture_down = (dots_across * SHAPE_HEIGHT * 2 + SHAPE_WIDTH) / (SHAPE_WIDTH * 2);
    }
    picture_across = std::clamp(picture_across, std::min(1, dots_across), dots_across);
    picture_down = std::clamp(picture_down, std::min(1, dots_down), dots_down);
    dot_columns_ = spans(dots_across, picture_across, SCREEN_WIDTH);
    dot_rows_ = spans(dots_down, picture_down, SCREEN_HEIGHT);
}

void BrailleEncoder::encode(const Page& page, std::vector<BrailleCell>& cells) const {
    cells.assign(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), {});
    std::array<std::uint16_t, 16> count{};
    auto cell = cells.begin();
    for (int row = 0; row < rows_; ++row) {
        const PixelSpan* rows_of_cell = &dot_rows_[static_cast<std::size_t>(row * DOTS_DOWN)];
        for (int column = 0; column < columns_; ++column, ++cell) {
            const PixelSpan* columns_of_cell =
                &dot_columns_[static_cast<std::size_t>(column * DOTS_ACROSS)];
            std::uint8_t dots = 0;
            for (int dy = 0; dy < DOTS_DOWN; ++dy) {
                const PixelSpan ys = rows_of_cell[dy];
                for (int dx = 0; dx < DOTS_ACROSS; ++dx) {
                    const PixelSpan xs = columns_of_cell[dx];
                    bool lit = false;
                    for (int y = ys.begin; y < ys.end; ++y) {
                        const std::uint8_t* line =
                            &page[static_cast<std::size_t>(y) * SCREEN_WIDTH];
                        for (int x = xs.begin; x < xs.end; ++x) {
                            const std::uint8_t attribute = line[x] & 0x0F;
                            if (attribute == 0) continue;
                            lit = true;
                            ++count[attribute];
                        }
                    }
                    if (lit) dots = static_cast<std::uint8_t>(dots | DOT_BIT[dx][dy]);
                }
            }
            if (dots == 0) continue;
            std::uint8_t commonest = 1;
            for (std::uint8_t attribute = 1; attribute < 16; ++attribute) {
                if (count[attribute] >= count[commonest]) commonest = attribute;
            }
            count.fill(0);
            *cell = {dots, terminal_colour(commonest)};
        }
    }
}

std::vector<BrailleCell> BrailleEncoder::encode(const Page& page) const {
    std::vector<BrailleCell> cells;
    encode(page, cells);
    return cells;
}
