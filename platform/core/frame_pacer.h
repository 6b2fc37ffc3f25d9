#pragma once

#include <cstdint>
#include <optional>

#include "platform/core/clock.h"

// When each whole-page change goes to the screen. Two grids meet here:
//
// - The logic's: the moments of the PC's 60 Hz display. A change is due the
//   first 60 Hz refresh after the one the change before it was due on that
//   is at or after the logic's time since then: its work from the moment the
//   change before it went out. So a frame's count-down decides how many 60 Hz
//   refreshes the frame lasts, whatever the host's display.
// - The display's: its refreshes, a period apart, on which a change can be
//   shown. A change goes out on the first of them at or after its 60 Hz
//   moment, and after the one the change before it went out on. At 120 Hz a
//   page so stays two refreshes, at 144 Hz two or three, evenly spread; on
//   a display slower than 60 Hz every change waits for a refresh of its
//   own, none skipped, and the program runs at the display's pace.
//
// The 60 Hz grid keeps to the display's phase: a change shown on its moment
// (within a small tolerance), or before it (the display's refreshes fall
// elsewhere than the grid thought), takes the grid with it; one shown a
// whole period or more after its moment, of the grid or of a slower display
// (a stall, or a slow display that fell behind), moves the grid up to the
// moment before it was shown, so that no burst of changes follows to catch
// up.
//
// The presenter, for a device shown on the beat (no real vertical sync to
// wait for, or none while its window is hidden), asks `present_at`, sleeps
// until then, shows and tells `presented`. For one whose shows wait for a
// real vertical sync it aims at the refresh `present_at` gives and tells
// `synced` the moment the show came back; for one with frames of its own it
// asks `due_at` of each frame, shows on the first that is due, and tells
// `shown_in_frame` that frame's moment.
class FramePacer {
  public:
    explicit FramePacer(Clock::duration refresh_period) : period_(refresh_period) {}

    Clock::duration period() const { return period_; }
    // The display's grid goes on from the last beat, at the new period.
    void set_period(Clock::duration refresh_period) { period_ = refresh_period; }

    // A change is ready at `ready`: fixes its 60 Hz moment, and gives the
    // display's refresh it goes out on, as the grid of the display's beats
    // from the last one foresees it. The first change goes at once.
    Deadline present_at(Deadline ready);
    // Whether a frame of the device's own at `frame` shows the change whose
    // moment `present_at` fixed: it is at or after that moment, or, as a
    // browser's frames come a little early or late, less than `early` before
    // it.
    bool due_at(Deadline frame, Clock::duration early) const;

    // The change went to the screen at `when`, at the moment `present_at`
    // gave or a little after it (a sleep that overshot). It counts from the
    // beat nearest `when`, so that late wake-ups neither slow the beat nor
    // shift the grid; one woken more than half a period late counts from the
    // next beat, as the display would show it, and the change after it
    // waits a period from there.
    void presented(Deadline when);
    // A real vertical sync showed the change at `when`: the display's grid
    // is taken from there on.
    void synced(Deadline when);
    // A frame of the device's own, at `frame`, showed the change: as
    // `synced`, but a frame before the change's moment (early, as `due_at`
    // lets it be) leaves the 60 Hz grid where it is.
    void shown_in_frame(Deadline frame);

    // The display's beat the last change counts from.
    std::optional<Deadline> last_beat() const { return last_; }

  private:
    // The 60 Hz grid's moment `index` refreshes after its anchor.
    Deadline moment(std::int64_t index) const;
    // How near a refresh counts as at a moment: an eighth of the display's
    // period, below the nearest a refresh of a 144 Hz display comes before
    // a 60 Hz moment (a fifth).
    Clock::duration tolerance() const { return period_ / 8; }
    // The change that went out at `when`, counted from the display's beat
    // `beat`; one before its moment takes the 60 Hz grid to it where
    // `early_leads`.
    void went_out(Deadline when, Deadline beat, bool early_leads);

    Clock::duration period_;
    std::optional<Deadline> last_;
    // When the last change went out: the logic's work counts from there.
    Deadline went_out_at_{};
    // The 60 Hz grid: the moment of the last change is `index_` refreshes
    // after `anchor_`; the change being presented is due on `due_index_`.
    Deadline anchor_{};
    std::int64_t index_ = 0;
    std::int64_t due_index_ = 0;
};

// The refresh period of a display reporting `refresh_rate_hz`; 60 Hz when it
// reports none (0) or a rate no display has.
Clock::duration refresh_period_of(int refresh_rate_hz);
