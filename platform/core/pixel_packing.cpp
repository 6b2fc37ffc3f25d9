/*
 * Turns a page's colour attributes into 32-bit pixels by looking each one up in one of two
 * palettes, packed at compile time per byte order.
 */
#include "platform/core/pixel_packing.h"

namespace {

constexpr PackedPalette ARGB_WORDS = packed_palette(ByteOrder::argb_word);
constexpr PackedPalette RGBA_BYTES = packed_palette(ByteOrder::rgba_bytes);

}  // namespace

void pack_page(const Page& page, ByteOrder order, std::span<std::uint32_t, PAGE_PIXELS> pixels) {
    const PackedPalette& colours = order == ByteOrder::argb_word ? ARGB_WORDS : RGBA_BYTES;
    for (std::size_t i = 0; i < PAGE_PIXELS; ++i) pixels[i] = colours[page[i] & 0x0Fu];
}
