#include "platform/recorder/image_data.h"

#include <stdexcept>

#include "platform/png/indexed_image.h"

namespace recorder {

std::vector<std::uint8_t> image_data(const Page& page, PixelRect area, PixelScale scale) {
    if (area.empty() || area.x < 0 || area.y < 0 || area.x + area.width > SCREEN_WIDTH ||
        area.y + area.height > SCREEN_HEIGHT || scale.across < 1 || scale.down < 1) {
        throw std::invalid_argument("image_data: the area is not on the page");
    }
    const png::IndexedPixels pixels{
        .first = page.data() + static_cast<std::size_t>(area.y) * SCREEN_WIDTH +
                 static_cast<std::size_t>(area.x),
        .width = area.width,
        .height = area.height,
        .stride = SCREEN_WIDTH,
    };
    return png::indexed_image_data(pixels, {.across = scale.across, .down = scale.down});
}

}  // namespace recorder
