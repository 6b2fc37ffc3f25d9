#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <span>

#include "platform/core/ega_palette.h"
#include "platform/core/picture.h"

// The EGA palette's colours as the 32-bit opaque pixels a screen of real
// pixels takes, in the byte order that screen reads them in.

enum class ByteOrder {
    // SDL's ARGB8888: one word in the machine's own order, alpha in its top
    // byte, then red, green and blue.
    argb_word,
    // Red, green, blue and alpha bytes, in that order in memory, whatever the
    // machine: a canvas's image data, a PNG's pixels.
    rgba_bytes,
};

// One opaque colour in that order, as a word to store in memory as it is.
constexpr std::uint32_t pack(Rgb colour, ByteOrder order) {
    const std::uint32_t red = colour.red;
    const std::uint32_t green = colour.green;
    const std::uint32_t blue = colour.blue;
    constexpr std::uint32_t ALPHA = 0xFF;
    if (order == ByteOrder::argb_word) return ALPHA << 24 | red << 16 | green << 8 | blue;
    // The four bytes, read as one word in the machine's order.
    return std::endian::native == std::endian::little ? ALPHA << 24 | blue << 16 | green << 8 | red
                                                      : red << 24 | green << 16 | blue << 8 | ALPHA;
}

using PackedPalette = std::array<std::uint32_t, EGA_PALETTE.size()>;

// The palette so packed, by colour attribute.
constexpr PackedPalette packed_palette(ByteOrder order) {
    PackedPalette colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = pack(EGA_PALETTE[i], order);
    return colours;
}

// The page's colours, row by row from the top. Attributes are 0 to 15 by the
// display's own rule; only their low four bits count, so that a stray value
// still takes a colour of the palette.
void pack_page(const Page& page, ByteOrder order, std::span<std::uint32_t, PAGE_PIXELS> pixels);
