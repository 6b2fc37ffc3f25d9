#pragma once

#include <exception>
#include <filesystem>
#include <optional>

#include "platform/core/display_device.h"
#include "platform/recorder/file_beside.h"
#include "platform/recorder/recording.h"

namespace recorder {

// The run written as an animated PNG rather than shown: a device that is no
// display, on the virtual refresh (the host and the presenter on a
// VirtualClock), whose pages are recorded for the refreshes they stayed.
// It has no events: keys come only from standard input.
//
// When the recording has its length, the next page ends the run (status 0).
// The file is written beside its name as the run goes and takes the name at
// `finish`; a run that is not finished leaves nothing under it. Pixels
// plotted onto the visual page are not recorded: on a 60 Hz display they
// show only until the next page change's refresh, and the drawing's page
// step always follows them before that.
class RecorderDevice final : public DisplayDevice {
  public:
    // Throws CannotWrite when no file can be made beside `path`.
    RecorderDevice(const RecordingChoice& choice, const std::filesystem::path& path);

    Clock::duration refresh_period() override;
    Showing stage_page(const Page& page) override;
    void show_staged() override;
    void page_stayed(long refreshes) override;
    void show_pixels(const Page&) override {}
    void handle_events(Deadline, EventScope, KeyboardBuffer*) override {}
    EventWait wait_for_events(Deadline, Deadline, EventScope) override {
        return EventWait::use_the_clock;
    }

    // The run is over: the recording is written whole under its name.
    // Throws CannotWrite, or NoCycle for a loop the run did not end on.
    void finish() override;

  private:
    // A failure to write while the recording went on, said at the next
    // call that may say it.
    void say_a_failure();

    FileBeside file_;
    Recording recording_;
    Page staged_{};
    std::exception_ptr failure_;
};

}  // namespace recorder
