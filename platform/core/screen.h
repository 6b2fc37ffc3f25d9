#pragma once

#include "platform/core/clock.h"
#include "platform/core/keyboard_buffer.h"
#include "platform/core/picture.h"

// Where the visual page is shown: a window, a terminal, a browser's canvas
// or a recording in memory, each a DisplayDevice behind the Presenter. Its
// destructor restores whatever opening it changed.
//
// Any call may throw ProgramEnded (the user closed the window: status 0, a
// signal: 128 + its number) or IllegalFunctionCall (the display went away),
// the latter once: every later call returns at once.
class Screen {
  public:
    virtual ~Screen() = default;

    // A whole-page change of the visual page. Returns once `page` is on its
    // way to the screen, first waiting for the refresh it is shown from: the
    // one after the previous change's, or, when `page` comes later than
    // that, the next one, never between two. None is skipped, and the wait
    // comes before the key poll that follows.
    virtual void present_page(const Page& page) = 0;

    // Some pixels of the visual page changed since the last present: show
    // them now, without waiting for a refresh.
    virtual void refresh_pixels(const Page& page) = 0;

    // Handles the host's events until `deadline` (only the pending ones when
    // it has passed), sleeping rather than spinning. Keys typed go into
    // `keys`, or are dropped when it is null.
    virtual void handle_events_until(Deadline deadline, KeyboardBuffer* keys) = 0;

    // The fatal path is about to show its message: make it readable (a
    // terminal leaves its full screen).
    virtual void prepare_for_message() {}

    // The run ended by the program's own end (not by a failure or a
    // signal): whatever the screen keeps of it (a recorder's file) is
    // completed, and a display that can go away is asked whether it is still
    // there and closed. May throw an IllegalFunctionCall for a display found
    // gone, which takes the fatal path, or another std::exception, whose
    // message the program then fails with.
    virtual void finish() {}
};
