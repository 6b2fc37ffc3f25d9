#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/core/display_device.h"
#include "platform/window/survival/display_door.h"
#include "platform/window/window_device.h"

namespace window {

// The window as the program shows it: the WindowDevice behind the display's
// door, one call through it for each call of the presenter's. A display
// that went away or refused a request is reported, as an
// IllegalFunctionCall naming it, by every call that finds it so (the
// presenter passes the first on, and draws nothing after it). A display
// that went away is not touched again; one that refused a request still
// delivers the window's events, so that a close still ends the fatal path's
// wait. A request to quit (all that SDL says of a Wayland connection that
// failed) or a close is a normal end, which asks the display itself first.
// Closing never waits on a display or a window that is gone: their parts
// are abandoned instead.
class SurvivingWindow final : public DisplayDevice {
  public:
    // `display` names the display in the reports.
    SurvivingWindow(std::unique_ptr<WindowDevice> window, std::unique_ptr<DisplayDoor> door,
                    std::string display);
    ~SurvivingWindow() override;

    SurvivingWindow(const SurvivingWindow&) = delete;
    SurvivingWindow& operator=(const SurvivingWindow&) = delete;

    // Settles whether the window's vsync is real, on `clock`. The place of
    // the failure when the display failed meanwhile.
    std::optional<std::string> measure_vsync(Clock& clock);

    Clock::duration refresh_period() override { return window_->refresh_period(); }
    Showing stage_page(const Page& page) override;
    void show_staged() override;
    void stop_waiting_for_the_refresh() override;
    void show_pixels(const Page& page) override;
    void handle_events(Deadline now, EventScope scope, KeyboardBuffer* keys) override;
    // On the X connection itself where there is one, else in SDL's wait.
    EventWait wait_for_events(Deadline now, Deadline until, EventScope scope) override;
    void prepare_for_message() override;
    void finish() override;

  private:
    // Raises IllegalFunctionCall where the display was found gone or
    // refusing a request.
    void report_failed_display();
    void close();

    std::unique_ptr<WindowDevice> window_;
    std::unique_ptr<DisplayDoor> door_;
    std::string display_;
};

}  // namespace window
