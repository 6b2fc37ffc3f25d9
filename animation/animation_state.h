#pragma once

#include "platform/core/key_string.h"

// The axis of the spindle being measured and drawn, in world units; its ends
// may lie outside the window.
struct SpindleAxis {
    float start_x = 0;
    float start_y = 0;
    float end_x = 0;
    float end_y = 0;
    float length = 0;
    // Radians counter-clockwise from +x, from 0 to 2 * PI_APPROX.
    float heading = 0;
};

// The one program-wide state record. Every numeric field is single precision
// and starts at zero.
struct AnimationState {
    float delay_units = 0;
    // The page the next page step selects; a whole number 0 to 6.
    float page_cursor = 0;
    SpindleAxis axis;
    KeyString last_key;
    float idle_counter = 0;
};
