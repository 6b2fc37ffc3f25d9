/*
 * Reads an 8-bit RGBA PNG file back into its size, format and pixels, so that a test can compare
 * them with what was written. One pass over the chunks takes the header's fields and joins the
 * image data; the joined data is then inflated in one go and each row is stripped of its filter
 * byte. A failure is not thrown: it comes back in the picture's error, beside whatever had been
 * read by then. A wrong CRC is no such failure, as it only clears a flag and the reading goes on.
 */
#include "tests/png/png_reader.h"

#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Big-endian, as PNG stores its numbers. The caller must make sure that four bytes are there from
// `at`.
std::uint32_t u32_at(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
}

PngPicture failed(PngPicture picture, std::string error) {
    picture.error = std::move(error);
    return picture;
}

}  // namespace

PngPicture read_png(const std::string& path) {
    PngPicture picture;
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    constexpr std::uint8_t SIGNATURE[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < sizeof SIGNATURE || std::memcmp(bytes.data(), SIGNATURE, sizeof SIGNATURE)) {
        return failed(picture, "no PNG signature in " + path);
    }
    picture.crcs_hold = true;
    std::vector<std::uint8_t> deflated;
    bool ended = false;
    // A chunk takes 12 bytes besides its data: length, type and CRC, 4 each. Fewer than that left
    // over ends the loop, and the missing IEND is then reported below.
    for (std::size_t at = sizeof SIGNATURE; at + 12 <= bytes.size() && !ended;) {
        const std::uint32_t length = u32_at(bytes, at);
        if (at + 12 + length > bytes.size()) return failed(picture, "a chunk runs past the end");
        const std::string type(bytes.begin() + static_cast<std::ptrdiff_t>(at + 4),
                               bytes.begin() + static_cast<std::ptrdiff_t>(at + 8));
        const std::uint8_t* data = bytes.data() + at + 8;
        // The CRC covers the type and the data but not the length field, hence the start at + 4
        // and the 4 bytes added.
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), bytes.data() + at + 4, length + 4);
        if (crc != u32_at(bytes, at + 8 + length)) picture.crcs_hold = false;
        if (type == "IHDR") {
            picture.width = static_cast<int>(u32_at(bytes, at + 8));
            picture.height = static_cast<int>(u32_at(bytes, at + 12));
            picture.bit_depth = data[8];
            picture.colour_type = data[9];
        } else if (type == "IDAT") {
            // One zlib stream may be split over several IDAT chunks at any byte, so the parts are
            // joined before inflating.
            deflated.insert(deflated.end(), data, data + length);
        } else if (type == "IEND") {
            ended = true;
        }
        at += 12 + length;
    }
    if (!ended) return failed(picture, "no IEND chunk");
    if (picture.bit_depth != 8 || picture.colour_type != 6)
        return failed(picture, "not 8-bit RGBA");

    const auto row_bytes = static_cast<std::size_t>(picture.width) * 4;
    // Each row has its filter byte in front: a row 3 pixels wide takes 1 + 12 bytes.
    std::vector<std::uint8_t> rows((row_bytes + 1) * static_cast<std::size_t>(picture.height));
    uLongf size = static_cast<uLongf>(rows.size());
    // `size` goes in as the room in `rows` and comes out as the bytes written. Too much data fails
    // the call itself; too little shows only in the comparison after it.
    if (uncompress(rows.data(), &size, deflated.data(), static_cast<uLong>(deflated.size())) !=
            Z_OK ||
        size != rows.size()) {
        return failed(picture, "the pixel data does not inflate to the picture's size");
    }
    for (std::size_t row = 0; row < static_cast<std::size_t>(picture.height); ++row) {
        const std::uint8_t* line = rows.data() + row * (row_bytes + 1);
        // The writer filters no row; other filters are not needed here.
        if (line[0] != 0) return failed(picture, "a row with a filter");
        picture.rgba.insert(picture.rgba.end(), line + 1, line + 1 + row_bytes);
    }
    return picture;
}
