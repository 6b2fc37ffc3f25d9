#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/picture.h"
#include "platform/core/picture_layout.h"

namespace window {

// Pages finished at their picture's size in memory, as the picture renderer
// finishes them on SDL's software renderer: enlarged by the layout's whole
// factors nearest-neighbour, then brought to the exact size with linear
// filtering (linear alone for a picture about the page's size). The pixels
// are the palette's ARGB words.
class PageFinisher {
  public:
    // `page` finished into `pixels`: `layout.picture`'s width x height of
    // them, row by row from the top, `row_pixels` apart.
    void finish(const Page& page, const PictureLayout& layout, std::span<std::uint32_t> pixels,
                int row_pixels);

  private:
    std::array<std::uint32_t, PAGE_PIXELS> page_pixels_{};
    // The whole-factor stage.
    std::vector<std::uint32_t> whole_;
};

}  // namespace window
