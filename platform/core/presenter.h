#pragma once

#include <memory>

#include "platform/core/clock.h"
#include "platform/core/display_device.h"
#include "platform/core/frame_pacer.h"
#include "platform/core/frame_period.h"
#include "platform/core/screen.h"

// The screen every back end shows through: its device draws and shows, the
// presenter decides when, on the host's clock.
//
// - A whole-page change goes out at the first refresh of the display at or
//   after its moment on the logic's 60 Hz grid (FramePacer): on a device
//   that shows on the refresh, shown in the refresh before that one (at
//   once, when it is the next) and taking the display's grid from the
//   refresh that showed it; on one that shows on the beat, after sleeping
//   for the change's beat; on one with frames of its own, in the first of
//   its frames that is due. Meanwhile the device answers what cannot wait
//   but leaves typed keys for the frame's first look at the keyboard. A
//   device whose refreshes come back more than half a period before the one
//   aimed at EARLY_PRESENTS_TO_GIVE_UP times in a row is told to stop
//   waiting for them, and is paced by the beat from then on. The device is
//   told how many refreshes each page stayed.
// - An event wait handles the device's events until its deadline, sleeping
//   in the device's own wait (or on the clock where the device has none).
// - The first IllegalFunctionCall from the device (its display went away)
//   goes on to the caller; from then on nothing is staged or shown, no wait
//   sleeps, and a wait only hands the device its events once (a close or a
//   signal still ends the fatal path's wait), a loss found again there
//   unreported. After the message is prepared, nothing is staged or shown.
class Presenter final : public Screen {
  public:
    static constexpr int EARLY_PRESENTS_TO_GIVE_UP = 3;

    Presenter(std::unique_ptr<DisplayDevice> device, Clock& clock);
    // Tells the device how long the last page stayed.
    ~Presenter() override;
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    void present_page(const Page& page) override;
    void refresh_pixels(const Page& page) override;
    void handle_events_until(Deadline deadline, KeyboardBuffer* keys) override;
    void prepare_for_message() override;
    // Tells the device how long the last page stayed, then has it finish.
    void finish() override;

  private:
    // Runs `call` on the device, noting a loss it reports.
    template <class Call>
    decltype(auto) reported(Call&& call);
    void present(const Page& page);
    // Handles the events of `scope` until `deadline`.
    void wait(Deadline deadline, EventScope scope, KeyboardBuffer* keys);
    // The one handling of events left to a device whose display is gone.
    void handle_events_of_a_lost_display(KeyboardBuffer* keys);
    void present_on_the_beat();
    void present_on_the_refresh();
    void present_on_its_own_frame();
    void shown_on_the_refresh(Deadline when, Deadline aimed_at);
    // The page on screen goes: its stay, up to the beat `next`, to the device.
    void page_goes(Deadline next);
    // The page on screen stays no longer (the screen closes or is left for
    // the message): its stay, up to now and rounded up, to the device.
    void last_page_goes();

    std::unique_ptr<DisplayDevice> device_;
    Clock& clock_;
    FramePacer pacer_;
    // The period of a device's own frames, from those a change waits
    // through.
    FramePeriod own_frames_;
    // Presents on the refresh in a row that came back far sooner than one.
    int early_presents_ = 0;
    // A page is on screen whose stay the device has not been told.
    bool page_on_screen_ = false;
    // The device reported its display gone.
    bool display_gone_ = false;
    // The screen is left for the fatal path's message.
    bool left_for_message_ = false;
};

// A device, presented on the host's clock.
std::unique_ptr<Screen> present_on(std::unique_ptr<DisplayDevice> device, Clock& clock);
