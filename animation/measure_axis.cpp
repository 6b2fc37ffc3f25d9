/*
 * Turns the end points in state.axis into a length and a heading, stores both there and goes
 * straight on to draw_spindle, which reads them; the end points must be set first.
 */
#include "animation/constants.h"
#include "animation/spindle_animation.h"
#include "numerics/extended.h"

void SpindleAnimation::measure_axis() {
    using extended::from;
    SpindleAxis& axis = state.axis;

    const float dx = static_cast<float>(from(axis.end_x) - from(axis.start_x));
    const float dy = static_cast<float>(from(axis.end_y) - from(axis.start_y));
    axis.length = static_cast<float>(extended::sqrt(from(dx) * from(dx) + from(dy) * from(dy)));

    // Every write of heading is rounded to single precision and read back
    // rounded by the next correction.
    if (dx != 0) {
        axis.heading = static_cast<float>(extended::atan(from(dy) / from(dx)));
        // The arctangent covers only rightward directions, so a leftward axis gains half a turn:
        // from (900, 200) to (300, 200) dx is -600 and the heading is PI_APPROX.
        if (dx < 0) axis.heading = static_cast<float>(from(PI_APPROX) + from(axis.heading));
        if (axis.heading < 0)
            axis.heading = static_cast<float>(2 * from(PI_APPROX) + from(axis.heading));
    } else {
        axis.heading = static_cast<float>(from(PI_APPROX) / 2);
        if (dy < 0) axis.heading = static_cast<float>(from(PI_APPROX) / 2 + from(PI_APPROX));
    }
    draw_spindle();
}
