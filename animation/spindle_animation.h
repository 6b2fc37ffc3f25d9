#pragma once

#include "animation/animation_state.h"
#include "animation/constants.h"
#include "platform/core/platform.h"

// The animation's routines. None takes an argument or gives a result: they
// exchange everything through `state`, the one shared record, and reach the
// machine only through the platform.
//
// Every value stored into `state` or into a routine's working value is a
// float; everything between two stores is carried as an Extended (64-bit
// significand).
class SpindleAnimation {
  public:
    // `start_delay`: the idle steps a frame that playback starts with, which
    // the arrows then double and halve; INITIAL_DELAY unless the user chose
    // another (a screensaver's speed setting).
    explicit SpindleAnimation(Platform& platform, float start_delay = INITIAL_DELAY)
        : platform_(platform), start_delay_(start_delay) {}

    // The start-up script: set-up, the four spindles, then playback. Never
    // returns normally; the program ends by ProgramEnded.
    [[noreturn]] void run_program();
    // Derives the axis's length and heading from its end points, then draws.
    void measure_axis();
    // Lays one spindle over the pages, one cross-section per page step. On
    // Enter it hands over to playback and does not come back.
    void draw_spindle();
    // The endless cycle of pages 1 to 6 on the visual page.
    [[noreturn]] void run_playback();
    // One frame's speed keys, Esc, and idle count-down.
    void pace_frame();

    AnimationState state;

  private:
    Platform& platform_;
    float start_delay_;
};
