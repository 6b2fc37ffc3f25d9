#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/picture.h"
#include "platform/core/picture_shape.h"
#include "platform/recorder/pixel_scale.h"

namespace recorder {

// The PNG image data of `area` of `page` (in page pixels, not empty) at
// `scale`: colour attributes as 4-bit palette indices, two a byte, the left
// one in the high half; each row led by its filter type; deflated by zlib.
std::vector<std::uint8_t> image_data(const Page& page, PixelRect area, PixelScale scale);

}  // namespace recorder
