/*
 * Turns RGBA pixels into a complete PNG file in memory. The rows are copied with a filter byte
 * before each, deflated in one call, and then wrapped in chunks in the order header, image data,
 * end.
 */
#include "platform/png/png_file.h"

#include <zlib.h>

#include <iterator>
#include <stdexcept>

#include "platform/png/png_chunks.h"

namespace png {

namespace {

constexpr std::uint8_t BIT_DEPTH = 8;
constexpr std::uint8_t COLOUR_TYPE_RGBA = 6;
constexpr std::uint8_t NO_FILTER = 0;
constexpr std::size_t BYTES_PER_PIXEL = 4;

}  // namespace

std::vector<std::uint8_t> png_file(int width, int height, std::span<const std::uint8_t> rgba) {
    const auto row_bytes = static_cast<std::size_t>(width) * BYTES_PER_PIXEL;
    // A negative width wraps in the product above, but is refused here before that product is
    // used.
    if (width <= 0 || height <= 0 || rgba.size() != row_bytes * static_cast<std::size_t>(height)) {
        throw std::invalid_argument("png_file: the pixels do not match the size");
    }
    // Each row is preceded by its filter type.
    std::vector<std::uint8_t> rows;
    // One more byte a row for the filter type: 2 x 3 pixels take (8 + 1) * 3 = 27 bytes.
    rows.reserve((row_bytes + 1) * static_cast<std::size_t>(height));
    for (std::size_t row = 0; row < static_cast<std::size_t>(height); ++row) {
        rows.push_back(NO_FILTER);
        const auto start = rgba.begin() + static_cast<std::ptrdiff_t>(row * row_bytes);
        rows.insert(rows.end(), start, start + static_cast<std::ptrdiff_t>(row_bytes));
    }
    // First an upper bound to allocate by; compress2 then overwrites it with the real size, to
    // which the vector is cut.
    uLongf deflated_size = compressBound(static_cast<uLong>(rows.size()));
    std::vector<std::uint8_t> deflated(deflated_size);
    if (compress2(deflated.data(), &deflated_size, rows.data(), static_cast<uLong>(rows.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        throw std::runtime_error("png_file: zlib could not deflate the pixels");
    }
    deflated.resize(deflated_size);

    std::vector<std::uint8_t> header;
    put_u32(header, static_cast<std::uint32_t>(width));
    put_u32(header, static_cast<std::uint32_t>(height));
    // The zeros are the compression method, the filter method and no interlace.
    header.insert(header.end(), {BIT_DEPTH, COLOUR_TYPE_RGBA, 0, 0, 0});

    std::vector<std::uint8_t> file(std::begin(SIGNATURE), std::end(SIGNATURE));
    put_chunk(file, "IHDR", header);
    put_chunk(file, "IDAT", deflated);
    put_chunk(file, "IEND", {});
    return file;
}

}  // namespace png
