#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace png {

// Pixels given as palette indices (0 to 15), one a byte, row by row from the
// top: `width` x `height` of them, the first at `first`, each row `stride`
// bytes after the one above it.
struct IndexedPixels {
    const std::uint8_t* first = nullptr;
    int width = 0;
    int height = 0;
    std::size_t stride = 0;
};

// How many pixels of the image each given pixel becomes: a block `across`
// wide and `down` tall, all of its colour, so that edges stay crisp.
struct Blocks {
    int across = 1;
    int down = 1;
};

// The image data (the zlib stream an IDAT or fdAT chunk holds) of `pixels`
// enlarged by `blocks`, as 4-bit palette indices: two a byte, the left one
// in the high half, an odd last one beside a black (0) one. Throws
// std::invalid_argument for no pixels or no blocks.
std::vector<std::uint8_t> indexed_image_data(IndexedPixels pixels, Blocks blocks);

// The IHDR chunk's data of a 4-bit palette picture of `width` x `height`
// pixels.
std::vector<std::uint8_t> indexed_header(int width, int height);

// A PNG file of that picture, with `palette` (red, green and blue of each
// colour in order, up to 16 colours) as its colours. Throws
// std::invalid_argument as above, or for a palette of no colour, more than
// 16 or not whole colours.
std::vector<std::uint8_t> indexed_png_file(IndexedPixels pixels, Blocks blocks,
                                           std::span<const std::uint8_t> palette);

}  // namespace png
