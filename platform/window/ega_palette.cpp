#include "platform/window/ega_palette.h"

namespace window {

namespace {

constexpr std::array<std::uint32_t, 16> argb_palette() {
    std::array<std::uint32_t, 16> table{};
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = to_argb(EGA_PALETTE[i]);
    return table;
}

constexpr std::array<std::uint32_t, 16> ARGB_PALETTE = argb_palette();

}  // namespace

void page_to_argb(const Page& page, std::span<std::uint32_t, PAGE_PIXELS> pixels) {
    // Attributes are 0 to 15 by the display's own rule; the mask keeps a
    // stray value inside the table all the same.
    for (std::size_t i = 0; i < PAGE_PIXELS; ++i) pixels[i] = ARGB_PALETTE[page[i] & 0x0Fu];
}

}  // namespace window
