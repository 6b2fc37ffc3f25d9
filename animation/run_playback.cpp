#include "animation/constants.h"
#include "animation/page_number.h"
#include "animation/spindle_animation.h"
#include "numerics/extended.h"

namespace {

// Up to here a single-precision counter counts down exactly; above it,
// subtracting 1 can leave it unchanged.
constexpr float EXACT_COUNTDOWN_LIMIT = 16777216.0f;  // 2^24

}  // namespace

void SpindleAnimation::run_playback() {
    using extended::from;
    state.page_cursor = 1;
    for (;;) {
        platform_.copy_page(page_number(state.page_cursor), 0);
        pace_frame();
        state.page_cursor = static_cast<float>(from(state.page_cursor) + 1);
        if (state.page_cursor > LAST_PAGE) state.page_cursor = 1;
        if (platform_.poll_key() == KeyString::ordinary(keys::ENTER)) platform_.terminate();
    }
}

void SpindleAnimation::pace_frame() {
    using extended::from;
    state.last_key = platform_.poll_key();
    if (state.last_key.second_byte_is(keys::SCAN_LEFT)) {
        state.delay_units = static_cast<float>(from(state.delay_units) * 2);
    }
    if (state.last_key.second_byte_is(keys::SCAN_RIGHT)) {
        state.delay_units = static_cast<float>(from(state.delay_units) / 2);
    }
    if (state.last_key == KeyString::ordinary(keys::ESC)) platform_.terminate();
    if (state.delay_units < 1) state.delay_units = 1;

    // The first subtraction comes before the first test: at least one step.
    if (state.delay_units <= EXACT_COUNTDOWN_LIMIT) {
        state.idle_counter = state.delay_units;
        do {
            state.idle_counter = static_cast<float>(from(state.idle_counter) - 1);
            platform_.idle_step();
        } while (state.idle_counter > 0);
    } else {
        // A wider counter keeps the ceil(delay_units) rule exact beyond 2^24.
        Extended counter = from(state.delay_units);
        do {
            counter -= 1;
            platform_.idle_step();
        } while (counter > 0);
        state.idle_counter = static_cast<float>(counter);
    }
}
