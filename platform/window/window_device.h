#pragma once

#include <SDL.h>

#include <memory>
#include <optional>

#include "platform/core/clock.h"
#include "platform/core/display_device.h"
#include "platform/window/gamepads.h"
#include "platform/window/pointer_hider.h"
#include "platform/window/screensaver_hold.h"
#include "platform/window/shared_page_picture.h"
#include "platform/window/window_parts.h"

namespace window {

// The visual page in an SDL window: drawn by its PictureRenderer, shown on
// the refresh where the renderer's vertical sync was measured to be real and
// the window is shown, else on the beat. Alt+Enter and F11 toggle
// fullscreen; closing the window ends the program with status 0; typed keys
// and the pads' presses go into the keyboard buffer; the pointer hides when
// still. The window asks to be kept at least as large as its picture stays
// legible at.
//
// It calls SDL as if the display never failed: the program shows it through
// SurvivingWindow (survival/), which makes every call to it through the
// display's door, and tells a display that failed, a request to quit from a
// failed connection, and a window gone from the rest.
class WindowDevice final : public DisplayDevice {
  public:
    // The window made of `parts`, opened at `opened`.
    WindowDevice(WindowParts parts, Deadline opened);

    WindowDevice(const WindowDevice&) = delete;
    WindowDevice& operator=(const WindowDevice&) = delete;

    // Settles whether vsync is real: a short burst of black frames
    // presented back to back, timed on `clock`, where the renderer's own
    // vsync could be.
    void measure_vsync(Clock& clock);

    Clock::duration refresh_period() override { return refresh_period_; }
    Showing stage_page(const Page& page) override;
    void show_staged() override;
    void stop_waiting_for_the_refresh() override;
    void show_pixels(const Page& page) override;
    void handle_events(Deadline now, EventScope scope, KeyboardBuffer* keys) override;
    // In SDL's own wait, in whole milliseconds (the rest on the clock).
    EventWait wait_for_events(Deadline now, Deadline until, EventScope scope) override;
    void finish() override;

    // When a wait from `now` must end at the latest, for `until` or the
    // pointer's next change.
    Deadline wake_by(Deadline now, Deadline until) const;

    // What closing does, in two steps: the picture, the renderer and the
    // window; then SDL's video.
    void close_window();
    void close_video();
    // Leaves the window, its renderer and SDL's video unfreed, for a display
    // that is gone: freeing them would talk to it.
    void abandon();

    // Null once closed or abandoned.
    SDL_Window* window() const { return parts_.window.get(); }

  private:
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

    // The picture, kept on the X server's side where it can be, else SDL's:
    // the page set, readied, and presented.
    void set_page(const Page& page);
    void draw_picture();
    void present_picture();

    SDL_Renderer* renderer() const { return parts_.renderer.get(); }
    PictureRenderer& picture() const { return *parts_.picture; }

    WindowParts parts_;
    // Where SDL's software renderer draws on X11: the picture's pages kept in
    // images shared with the X server, and shown from there. Null where
    // the picture goes through SDL.
    std::unique_ptr<SharedPagePicture> shared_;
    PointerHider pointer_;
    ScreensaverHold screensaver_;
    // There while the window is.
    std::optional<Gamepads> gamepads_;
    Clock::duration refresh_period_;
    bool vsync_real_ = false;
    // The staged page was drawn, and is presented.
    bool staged_shown_ = false;
    bool redraw_needed_ = false;
};

}  // namespace window
