#include "animation/constants.h"
#include "animation/page_number.h"
#include "animation/spindle_animation.h"
#include "numerics/extended.h"

void SpindleAnimation::draw_spindle() {
    using extended::from;
    const SpindleAxis& axis = state.axis;

    // Heading and side directions are fixed for the whole spindle, so their
    // cosines and sines are taken once; the values are the same either way.
    const Extended along_x = extended::cos(from(axis.heading));
    const Extended along_y = extended::sin(from(axis.heading));
    // Right of the heading, then left of it; both sides start on the axis.
    const Extended right = from(axis.heading) - from(PI_APPROX) / 2;
    const Extended left = from(PI_APPROX) / 2 + from(axis.heading);
    const struct {
        Extended x, y;
    } sides[] = {{extended::cos(right), extended::sin(right)},
                 {extended::cos(left), extended::sin(left)}};

    float axial_position = 1;
    for (;;) {
        const float half_width = static_cast<float>(
            extended::sin(from(axial_position) * from(PI_APPROX) / from(axis.length)) *
            from(MAX_HALF_WIDTH));
        const float dot_spacing = static_cast<float>(from(half_width) / from(RAILS_PER_SIDE));

        for (const auto& side : sides) {
            float dot_offset = 0;
            for (int rail = 0; rail < static_cast<int>(RAILS_PER_SIDE); ++rail) {
                const float x =
                    static_cast<float>((along_x * from(axial_position) + from(axis.start_x)) +
                                       side.x * from(dot_offset));
                const float y =
                    static_cast<float>((along_y * from(axial_position) + from(axis.start_y)) +
                                       side.y * from(dot_offset));
                platform_.plot(x, y, DOT_COLOUR);
                dot_offset = static_cast<float>(from(dot_offset) + from(dot_spacing));
            }
        }

        // The page step: the next page becomes active and is shown on page 0.
        const int page = page_number(state.page_cursor);
        platform_.select_screen(Platform::GRAPHICS_MODE, page, 0);
        platform_.copy_page(page, 0);
        state.page_cursor = static_cast<float>(from(state.page_cursor) + 1);
        if (state.page_cursor > LAST_PAGE) state.page_cursor = 1;

        if (platform_.poll_key() == KeyString::ordinary(keys::ENTER)) run_playback();

        // Unlike the half-width's angle, this one is stored before its sine.
        const float step_angle =
            static_cast<float>(from(axial_position) * from(PI_APPROX) / from(axis.length));
        axial_position =
            static_cast<float>((extended::fabs(extended::sin(from(step_angle))) * from(STEP_GAIN) +
                                from(axial_position)) +
                               from(STEP_GAIN) / 10);
        if (!(axial_position < axis.length)) return;
    }
}
