#include "platform/terminal/braille_encoder.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/core/picture_shape.h"
#include "platform/terminal/terminal_colour.h"

namespace terminal {

namespace {

constexpr int DOTS_ACROSS = 2;
constexpr int DOTS_DOWN = 4;
constexpr std::size_t COLOURS = 16;

// The braille bit of the dot at (column, row) within a cell.
constexpr std::uint8_t DOT_BIT[DOTS_ACROSS][DOTS_DOWN] = {
    {0x01, 0x02, 0x04, 0x40},
    {0x08, 0x10, 0x20, 0x80},
};

}  // namespace

std::vector<BrailleEncoder::PixelSpan> BrailleEncoder::spans(int dots, int first, int picture_dots,
                                                             int pixels) {
    std::vector<PixelSpan> result(static_cast<std::size_t>(dots));
    if (picture_dots <= 0) return result;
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
    // Dots are few: the nearest shape to 4:3 keeps the picture's proportions
    // best.
    const PixelRect picture = fit_picture_shape(dots_across, dots_down, ShapeRounding::nearest);
    dot_columns_ = spans(dots_across, picture.x, picture.width, SCREEN_WIDTH);
    dot_rows_ = spans(dots_down, picture.y, picture.height, SCREEN_HEIGHT);
    columns_of_pixel_ = dots_of_pixels(dot_columns_, SCREEN_WIDTH);
}

std::vector<BrailleEncoder::PixelSpan> BrailleEncoder::dots_of_pixels(
    const std::vector<PixelSpan>& spans, int pixels) {
    std::vector<PixelSpan> result(static_cast<std::size_t>(pixels));
    for (std::size_t d = 0; d < spans.size(); ++d) {
        for (int p = spans[d].begin; p < spans[d].end; ++p) {
            auto& dots = result[static_cast<std::size_t>(p)];
            if (dots.begin == dots.end) dots.begin = static_cast<std::uint16_t>(d);
            dots.end = static_cast<std::uint16_t>(d + 1);
        }
    }
    return result;
}

void BrailleEncoder::encode(const Page& page, std::vector<BrailleCell>& cells) const {
    const auto columns = static_cast<std::size_t>(columns_);
    cells.assign(columns * static_cast<std::size_t>(rows_), {});
    if (cells.empty()) return;
    // A picture is mostly black, so the work goes by lit pixel, one row of
    // cells at a time: each lit pixel lights the dots that show it and votes
    // for its colour in their cells. A cell keeps the colour of its first lit
    // pixel; only a cell where another colour turned up looks at the votes.
    std::vector<std::uint32_t> votes(columns * COLOURS, 0);
    std::vector<std::uint8_t> mixed(columns, 0);
    for (int row = 0; row < rows_; ++row) {
        BrailleCell* const row_cells = &cells[static_cast<std::size_t>(row) * columns];
        for (int dy = 0; dy < DOTS_DOWN; ++dy) {
            const PixelSpan ys = dot_rows_[static_cast<std::size_t>(row * DOTS_DOWN + dy)];
            for (int y = ys.begin; y < ys.end; ++y) {
                const std::uint8_t* line = &page[static_cast<std::size_t>(y) * SCREEN_WIDTH];
                for (int x0 = 0; x0 < SCREEN_WIDTH; x0 += 8) {
                    std::uint64_t eight;
                    std::memcpy(&eight, line + x0, sizeof eight);
                    if ((eight & 0x0F0F0F0F0F0F0F0FULL) == 0) continue;
                    for (int x = x0; x < x0 + 8; ++x) {
                        const auto attribute = static_cast<std::uint8_t>(line[x] & 0x0F);
                        if (attribute == 0) continue;
                        const PixelSpan xs = columns_of_pixel_[static_cast<std::size_t>(x)];
                        for (int dx = xs.begin; dx < xs.end; ++dx) {
                            const auto column = static_cast<std::size_t>(dx / DOTS_ACROSS);
                            BrailleCell& cell = row_cells[column];
                            cell.dots = static_cast<std::uint8_t>(cell.dots |
                                                                  DOT_BIT[dx % DOTS_ACROSS][dy]);
                            ++votes[column * COLOURS + attribute];
                            if (cell.colour == 0) {
                                cell.colour = attribute;
                            } else if (cell.colour != attribute) {
                                mixed[column] = 1;
                            }
                        }
                    }
                }
            }
        }
        for (std::size_t column = 0; column < columns; ++column) {
            BrailleCell& cell = row_cells[column];
            if (cell.dots == 0) continue;
            std::uint32_t* const cell_votes = &votes[column * COLOURS];
            std::uint8_t attribute = cell.colour;
            if (mixed[column]) {
                // The commonest colour; a tie goes to the higher attribute.
                for (std::uint8_t other = 1; other < COLOURS; ++other) {
                    if (cell_votes[other] >= cell_votes[attribute]) attribute = other;
                }
                std::fill(cell_votes, cell_votes + COLOURS, 0U);
                mixed[column] = 0;
            } else {
                cell_votes[attribute] = 0;
            }
            cell.colour = terminal_colour(attribute);
        }
    }
}

std::vector<BrailleCell> BrailleEncoder::encode(const Page& page) const {
    std::vector<BrailleCell> cells;
    encode(page, cells);
    return cells;
}

}  // namespace terminal
