/*
 * Masking each pixel with 15 keeps its lookup inside the 16-entry RGBA table.
 */
#include "platform/browser/canvas_pixels.h"

namespace browser {

void page_to_rgba(const Page& page, std::span<std::uint32_t, PAGE_PIXELS> pixels) {
    for (std::size_t i = 0; i < PAGE_PIXELS; ++i) pixels[i] = EGA_RGBA[page[i] & 15];
}

}  // namespace browser
