#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/picture.h"

namespace terminal {

// One terminal cell of the picture: a braille character (2 dots across, 4
// down) and the terminal colour (0 to 15, ANSI order) of its lit dots.
struct BrailleCell {
    static constexpr char32_t BLANK = U'\u2800';

    std::uint8_t dots = 0;    // bit n set: braille dot n + 1 is lit
    std::uint8_t colour = 0;  // 0 when no dot is lit

    char32_t character() const { return BLANK + dots; }
    friend bool operator==(const BrailleCell&, const BrailleCell&) = default;
};

// Turns a page into braille cells for a terminal of a given size.
//
// The picture keeps the 4:3 shape of the monitors it was made for (each pixel
// 1.2 times as tall as wide), on square dots, as large as fits, centred. When
// a dot is larger than a pixel it is lit where any pixel it covers is lit, so
// a lone pixel never vanishes or blinks as it moves; when smaller, it shows
// the pixel under its middle. A cell takes the commonest colour of its lit
// pixels; a tie goes to the higher attribute, the bright half of the palette.
class BrailleEncoder {
  public:
    // A grid of `columns` x `rows` cells; sizes below 1 give an empty grid.
    BrailleEncoder(int columns, int rows);

    int columns() const { return columns_; }
    int rows() const { return rows_; }

    // Row-major, columns() * rows() cells; `cells` is resized to fit.
    void encode(const Page& page, std::vector<BrailleCell>& cells) const;
    std::vector<BrailleCell> encode(const Page& page) const;

  private:
    // The pixels (columns or rows) that one dot (column or row) shows.
    struct PixelSpan {
        std::uint16_t begin = 0;
        std::uint16_t end = 0;
    };
    // For each of `dots`, of which the picture's `picture_dots` begin at
    // `first`.
    static std::vector<PixelSpan> spans(int dots, int first, int picture_dots, int pixels);
    // The inverse: the dots (columns or rows) that show one pixel.
    static std::vector<PixelSpan> dots_of_pixels(const std::vector<PixelSpan>& spans, int pixels);

    int columns_;
    int rows_;
    std::vector<PixelSpan> dot_columns_;       // 2 per cell column
    std::vector<PixelSpan> dot_rows_;          // 4 per cell row
    std::vector<PixelSpan> columns_of_pixel_;  // dot columns, one entry per pixel column
};

}  // namespace terminal
