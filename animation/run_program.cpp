#include "animation/constants.h"
#include "animation/spindle_animation.h"

namespace {

struct AxisEnds {
    float start_x, start_y, end_x, end_y;
};

// All four meet at the middle of the window: two come in from beyond the left
// and right edges, two leave through the top and the bottom.
constexpr AxisEnds SPINDLE_AXES[] = {
    {-300, 200, 300, 200},
    {900, 200, 300, 200},
    {300, 200, 300, 800},
    {300, 200, 300, -600},
};

}  // namespace

void SpindleAnimation::run_program() {
    state.delay_units = start_delay_;
    platform_.clear_screen();
    platform_.select_screen(Platform::GRAPHICS_MODE, 1, 0);
    platform_.clear_screen();
    platform_.set_window(0, 1, 600, 400);
    platform_.clear_screen();
    for (const AxisEnds& ends : SPINDLE_AXES) {
        state.axis.start_x = ends.start_x;
        state.axis.start_y = ends.start_y;
        state.axis.end_x = ends.end_x;
        state.axis.end_y = ends.end_y;
        measure_axis();
    }
    run_playback();
}
