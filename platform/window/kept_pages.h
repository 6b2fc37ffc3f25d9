#pragma once

#include <cstddef>
#include <cstdint>

namespace window {

// How many finished pages the window keeps (PictureCache): playback's six
// and the one being drawn, within a bound on their memory. Up to a picture
// of 2880x2160 (a 4K display) all seven are kept, a larger one keeps fewer.
inline constexpr std::size_t MOST_KEPT_PAGES = 7;
inline constexpr std::int64_t KEPT_PAGE_BYTES = std::int64_t{192} << 20;

}  // namespace window
