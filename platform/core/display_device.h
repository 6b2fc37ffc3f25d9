#pragma once

// What a back end supplies for the visual page to be shown on it. The core's
// Presenter (presenter.h) does the rest, the same for every back end: the
// refresh grid and when each page change goes out, whether a vertical sync is
// still trusted, the event wait on the host's clock, and the rule that a
// display gone away is reported once and then neither drawn on nor waited
// for. The pieces a device may use for its pixels are in the core too:
// `pack_page` (pixel_packing.h) for the palette in its byte order,
// `fit_picture_shape` and `fit_picture` (picture_shape.h, picture_layout.h)
// for the 4:3 layout, `PictureCache` (picture_cache.h) for pages kept
// finished in slots of its own, and `keys::` (pc_keys.h) for the PC's key
// codes; platform/png writes a picture as a PNG file.
//
// A device never reads a clock: every moment it needs comes with the call.
// Any call may throw ProgramEnded (the user closed the window: status 0, a
// signal: 128 + its number) or IllegalFunctionCall (the display went away).
// The presenter passes the first IllegalFunctionCall on and from then on
// stages and shows nothing, and never waits: the device may find its loss
// again at every call, and need not remember that it reported it.
//
// A device that is not a display (a recorder, a test) runs on a virtual
// refresh: it shows on the beat at refresh_period_of(60), and the host and
// the presenter run on a VirtualClock (virtual_clock.h), so that the logic's
// moments are those of a 60 Hz display and nothing is slept. It learns how
// long each page stayed from `page_stayed`.
//
// A new back end, in outline (each call's limits are on its declaration):
//
//   class RecorderDevice final : public DisplayDevice {
//     public:
//       // Opened by a function of the back end's that says why not (null, or
//       // a reason as the window's NoWindow); the app hands it to a
//       // Presenter with the host's clock.
//       Clock::duration refresh_period() override { return refresh_period_of(60); }
//       Showing stage_page(const Page& page) override {
//           staged_ = page;
//           return Showing::on_the_beat;  // or on_the_refresh where vsync is real
//       }
//       // The page on screen is about to go: it stayed this long.
//       void page_stayed(long refreshes) override { write(shown_, refreshes); }
//       void show_staged() override { shown_ = staged_; }
//       void show_pixels(const Page&) override {}  // or note the changed pixels
//       void handle_events(Deadline now, EventScope scope, KeyboardBuffer* keys) override {
//           if (scope == EventScope::no_input) return;  // keys stay for the key poll
//           for (each pending event) { a close throws ProgramEnded{0}; keys->push(...) }
//       }
//       EventWait wait_for_events(Deadline, Deadline, EventScope) override {
//           return EventWait::use_the_clock;  // or sleep on its connection: looked
//       }
//   };
//
// The back ends as they are: the window (SDL, vsync measured at opening),
// the terminal (braille cells, signals on a wake pipe), the browser's canvas
// (its animation frames are its refreshes) and the recording in memory that
// the tests run on. On each, the logic's moments are those of a 60 Hz
// display, whatever the display's own rate (see FramePacer).

#include "platform/core/clock.h"
#include "platform/core/keyboard_buffer.h"
#include "platform/core/picture.h"

// How a staged page goes on screen.
enum class Showing {
    // Not at all: nothing waits for it either.
    nothing,
    // Whenever `show_staged` is called: the presenter first waits for the
    // page's beat on the refresh grid.
    on_the_beat,
    // `show_staged` returns once the display's refresh shows it (a vertical
    // sync measured to be real): the presenter calls it in the refresh
    // before the one the page is due on, and takes the grid from there.
    on_the_refresh,
    // In a frame of the device's own (a browser's animation frame): the
    // presenter waits for frames with `await_frame` until one is due, and
    // `show_staged` draws in it.
    on_its_own_frame,
};

// Which events a wait is for.
enum class EventScope {
    // Everything: keys typed go into the keyboard buffer (or nowhere).
    all,
    // The wait for a page's beat: what must be answered at once (a signal,
    // a stop) but no input, which stays for the frame's first look at the
    // keyboard.
    no_input,
};

// How a device's wait ended.
enum class EventWait {
    // It slept until an event came, or until the deadline: the presenter
    // handles events and looks at the time again.
    looked,
    // The device has nothing to wait on: the presenter sleeps on the host's
    // clock until the deadline, handles the events once more, and the wait
    // is over (a clock of whole milliseconds may end it a little early).
    use_the_clock,
    // The display is gone: the presenter hands the device one more handling
    // of events, in which it reports the loss (an IllegalFunctionCall; the
    // presenter raises one of its own if none comes), and never waits again.
    display_gone,
};

class DisplayDevice {
  public:
    virtual ~DisplayDevice() = default;

    // The display's refresh period now, the grid's beat.
    virtual Clock::duration refresh_period() = 0;

    // Readies `page`, the new visual page, to be shown (drawn into a slot,
    // or found finished in one), and says how it goes on screen. Called
    // once for each whole-page change, followed by `show_staged` unless it
    // returns `Showing::nothing`.
    virtual Showing stage_page(const Page& page) = 0;
    // Puts the staged page on screen, as `stage_page` said.
    virtual void show_staged() = 0;
    // For a device that shows on its own frames: waits for its next frame,
    // handing its host its event loop meanwhile, and says how long before
    // the return the frame began (a frame's moment is its refresh's).
    // Before the first page, the frame is the one going on.
    virtual Clock::duration await_frame() { return Clock::duration::zero(); }
    // Presents said to wait for the refresh came back far sooner, several in
    // a row: the device's vertical sync no longer waits (some systems stop
    // it for covered windows). From now on `stage_page` says
    // `Showing::on_the_beat`. Only devices that ever say `on_the_refresh`
    // need it.
    virtual void stop_waiting_for_the_refresh() {}
    // The page on screen goes, having stayed `refreshes` refreshes of the
    // grid (at least one): told once for every page shown, just before the
    // `show_staged` that replaces it, counted to the beat the next one goes
    // out on, and for the last one when the screen closes, counted to then.
    // Only a device that keeps time for its pages (a recorder) needs it; it
    // must not throw.
    virtual void page_stayed(long refreshes) { static_cast<void>(refreshes); }

    // Some pixels of the visual page changed: show `page` now, waiting for
    // nothing.
    virtual void show_pixels(const Page& page) = 0;

    // Handles the events pending at `now` that `scope` covers, without
    // waiting. Keys typed go into `keys`, or are dropped when it is null.
    virtual void handle_events(Deadline now, EventScope scope, KeyboardBuffer* keys) = 0;
    // Sleeps from `now` until an event that `scope` covers arrives or
    // `until` comes, whichever is first; either way `looked`. Returns at
    // once for an event that came before the call and is not handled yet:
    // the presenter handles events after a wait, not before it. Or says
    // there is nothing to wait on, or that the display is gone.
    virtual EventWait wait_for_events(Deadline now, Deadline until, EventScope scope) = 0;

    // The fatal path is about to show its message: make it readable (a
    // terminal leaves its full screen). Nothing is staged or shown after it.
    virtual void prepare_for_message() {}

    // The run is over, ended by the program itself (Enter, Esc, the end of
    // the input, a close; not a failure or a signal), and the last page's
    // stay has been told: a device that keeps what it showed (a recorder's
    // file) completes it; one that shows on a display that can go away asks
    // whether it is still there, and closes it, so that a display found gone
    // then, or while it closes, takes the fatal path (an
    // IllegalFunctionCall) rather than passing for a success. May throw a
    // std::exception otherwise, whose message the program then fails with.
    virtual void finish() {}
};
