#pragma once

#include "platform/core/picture.h"
#include "platform/core/picture_shape.h"

namespace recorder {

// The smallest rectangle of the page that holds every pixel in which `before`
// and `after` differ, in page pixels; empty when they are equal.
PixelRect changed_area(const Page& before, const Page& after);

}  // namespace recorder
