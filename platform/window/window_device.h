#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/core/clock.h"
#include "platform/core/display_device.h"
#include "platform/window/display_loss.h"
#include "platform/window/open_window.h"
#include "platform/window/pointer_hider.h"
#include "platform/window/screensaver_hold.h"
#include "platform/window/window_parts.h"

namespace window {

// The visual page in an SDL window titled "Spindles": 960x720 at first,
// resizable, Alt+Enter and F11 for fullscreen. Closing it ends the program
// with status 0; a display that goes away or refuses a request raises
// IllegalFunctionCall once, and nothing is drawn after that. A display that
// went away is not touched again; one that refused a request still delivers
// the window's events, so that a close still ends the program.
//
// It shows on the refresh where its renderer's vertical sync is measured to
// be real and the window is shown, else on the beat.
class WindowDevice final : public DisplayDevice {
  public:
    // A device only where SDL runs on a real display (x11, wayland or
    // kmsdrm): SDL falls back to its offscreen or dummy driver without a
    // word. Else why not: as well where the display is there but the window
    // cannot be had as it must be (the display refuses to open, the window
    // is not shown within MAP_WAIT_BOUND, it has no title), or where the
    // display fails meanwhile. The screen is presented on `clock`.
    static WindowOpening open(const WindowOptions& options, Clock& clock);
    ~WindowDevice() override;

    WindowDevice(const WindowDevice&) = delete;
    WindowDevice& operator=(const WindowDevice&) = delete;

    Clock::duration refresh_period() override { return refresh_period_; }
    Showing stage_page(const Page& page) override;
    void show_staged() override;
    void stop_waiting_for_the_refresh() override;
    void show_pixels(const Page& page) override;
    void handle_events(Deadline now, EventScope scope, KeyboardBuffer* keys) override;
    EventWait wait_for_events(Deadline now, Deadline until, EventScope scope) override;

  private:
    WindowDevice(WindowParts parts, Deadline opened);

    // Settles whether vsync is real, timing presents on `clock`; a display
    // that fails meanwhile is left for the caller to find.
    void measure_vsync(Clock& clock);
    void update_refresh_period();
    bool renderer_syncs_itself() const;
    bool visible() const;
    // Whether the window is within the largest size worth drawing; one
    // beyond it is asked to shrink back, and not drawn meanwhile.
    bool within_useful_size();
    void handle(const SDL_Event& event, Deadline now, KeyboardBuffer* keys);
    void toggle_fullscreen();
    // Draws and presents the current page again (after a resize or an
    // exposure), outside the beat of page changes.
    void redraw();
    // Raises IllegalFunctionCall the first time the display is found gone or
    // refusing a request.
    void report_failed_display();

    SDL_Window* window() const { return parts_.window.get(); }
    SDL_Renderer* renderer() const { return parts_.renderer.get(); }
    PictureRenderer& picture() const { return *parts_.picture; }

    WindowParts parts_;
    DisplayWatch display_watch_;
    PointerHider pointer_;
    ScreensaverHold screensaver_;
    Clock::duration refresh_period_;
    bool vsync_real_ = false;
    // The staged page was drawn, and is presented.
    bool staged_shown_ = false;
    bool redraw_needed_ = false;
    // The display went away or refused a request: nothing is drawn any more.
    bool display_failed_ = false;
};

}  // namespace window
