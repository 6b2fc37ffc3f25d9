#include <cmath>

#include "animation/constants.h"
#include "animation/page_number.h"
#include "animation/spindle_animation.h"
#include "platform/core/extended_precision.h"

void SpindleAnimation::draw_spindle() {
    using Extended = long double;
    const SpindleAxis& axis = state.axis;

    // Heading and side directions are fixed for the whole spindle, so their
    // cosines and sines are taken once; the values are the same either way.
    const Extended along_x = std::cos(Extended{axis.heading});
    const Extended along_y = std::sin(Extended{axis.heading});
    // Right of the heading, then left of it; both sides start on the axis.
    const Extended right = Extended{axis.heading} - Extended{PI_APPROX} / 2;
    const Extended left = Extended{PI_APPROX} / 2 + axis.heading;
    const struct {
        Extended x, y;
    } sides[] = {{std::cos(right), std::sin(right)}, {std::cos(left), std::sin(left)}};

    float axial_position = 1;
    for (;;) {
        const float half_width = static_cast<float>(
            std::sin(Extended{axial_position} * PI_APPROX / axis.length) * MAX_HALF_WIDTH);
        const float dot_spacing = static_cast<float>(Extended{half_width} / RAILS_PER_SIDE);

        for (const auto& side : sides) {
            float dot_offset = 0;
            for (int rail = 0; rail < static_cast<int>(RAILS_PER_SIDE); ++rail) {
                const float x = static_cast<float>((along_x * axial_position + axis.start_x) +
                                                   side.x * dot_offset);
                const float y = static_cast<float>((along_y * axial_position + axis.start_y) +
                                                   side.y * dot_offset);
                platform_.plot(x, y, DOT_COLOUR);
                dot_offset = static_cast<float>(Extended{dot_offset} + dot_spacing);
            }
        }

        // The page step: the next page becomes active and is shown on page 0.
        const int page = page_number(state.page_cursor);
        platform_.select_screen(Platform::GRAPHICS_MODE, page, 0);
        platform_.copy_page(page, 0);
        state.page_cursor = static_cast<float>(Extended{state.page_cursor} + 1);
        if (state.page_cursor > LAST_PAGE) state.page_cursor = 1;

        if (platform_.poll_key() == KeyString::ordinary(keys::ENTER)) run_playback();

        // Unlike the half-width's angle, this one is stored before its sine.
        const float step_angle =
            static_cast<float>(Extended{axial_position} * PI_APPROX / axis.length);
        axial_position = static_cast<float>(
            (std::fabs(std::sin(Extended{step_angle})) * STEP_GAIN + axial_position) +
            Extended{STEP_GAIN} / 10);
        if (!(axial_position < axis.length)) return;
    }
}
