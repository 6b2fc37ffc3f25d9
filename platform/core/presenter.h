#pragma once

#include <memory>

#include "platform/core/clock.h"
#include "platform/core/display_device.h"
#include "platform/core/frame_pacer.h"
#include "platform/core/screen.h"

// The screen every back end shows through: its device draws and shows, the
// presenter decides when, on the host's clock.
//
// - A whole-page change goes out on the refresh grid (FramePacer): on a
//   device that shows on the refresh, from the refresh that showed it; on
//   one that shows on the beat, after sleeping for the change's beat, while
//   the device answers what cannot wait but leaves typed keys for the frame's
//   first look at the keyboard. A device whose refreshes come back in less
//   than half a period EARLY_PRESENTS_TO_GIVE_UP times in a row is told to
//   stop waiting for them, and is paced by the beat from then on.
// - An event wait handles the device's events until its deadline, sleeping
//   in the device's own wait (or on the clock where the device has none),
//   and returns at once from a device whose display is gone.
class Presenter final : public Screen {
  public:
    static constexpr int EARLY_PRESENTS_TO_GIVE_UP = 3;

    Presenter(std::unique_ptr<DisplayDevice> device, Clock& clock);

    void present_page(const Page& page) override;
    void refresh_pixels(const Page& page) override;
    void handle_events_until(Deadline deadline, KeyboardBuffer* keys) override;
    void prepare_for_message() override;
    void close_at_normal_end() override;

  private:
    // Handles the events of `scope` until `deadline`.
    void wait(Deadline deadline, EventScope scope, KeyboardBuffer* keys);
    void shown_on_the_refresh(Deadline when);

    std::unique_ptr<DisplayDevice> device_;
    Clock& clock_;
    FramePacer pacer_;
    // Presents on the refresh in a row that came back far sooner than one.
    int early_presents_ = 0;
};

// A device, presented on the host's clock.
std::unique_ptr<Screen> present_on(std::unique_ptr<DisplayDevice> device, Clock& clock);
