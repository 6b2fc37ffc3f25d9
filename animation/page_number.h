#pragma once

#include <cmath>

// A stored page number as the display operations take it: rounded to nearest,
// ties to even.
inline int page_number(float page) {
    return static_cast<int>(std::nearbyint(page));
}
