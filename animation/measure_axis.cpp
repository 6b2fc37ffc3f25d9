#include <cmath>

#include "animation/constants.h"
#include "animation/spindle_animation.h"
#include "platform/core/extended_precision.h"

void SpindleAnimation::measure_axis() {
    using Extended = long double;
    SpindleAxis& axis = state.axis;

    const float dx = static_cast<float>(Extended{axis.end_x} - axis.start_x);
    const float dy = static_cast<float>(Extended{axis.end_y} - axis.start_y);
    axis.length = static_cast<float>(std::sqrt(Extended{dx} * dx + Extended{dy} * dy));

    // Every write of heading is rounded to single precision and read back
    // rounded by the next correction.
    if (dx != 0) {
        axis.heading = static_cast<float>(std::atan(Extended{dy} / dx));
        if (dx < 0) axis.heading = static_cast<float>(Extended{PI_APPROX} + axis.heading);
        if (axis.heading < 0)
            axis.heading = static_cast<float>(2 * Extended{PI_APPROX} + axis.heading);
    } else {
        axis.heading = static_cast<float>(Extended{PI_APPROX} / 2);
        if (dy < 0) axis.heading = static_cast<float>(Extended{PI_APPROX} / 2 + PI_APPROX);
    }
    draw_spindle();
}
