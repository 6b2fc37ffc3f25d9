#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/core/frame_pacer.h"
#include "platform/core/screen.h"
#include "platform/window/display_loss.h"
#include "platform/window/open_window.h"
#include "platform/window/pointer_hider.h"
#include "platform/window/window_parts.h"

namespace window {

// The visual page in an SDL window titled "Spindles": 960x720 at first,
// resizable, Alt+Enter and F11 for fullscreen. Closing it ends the program
// with status 0; a display that goes away or refuses a request raises
// IllegalFunctionCall once, and nothing is drawn after that. A display that
// went away is not touched again; one that refused a request still delivers
// the window's events, so that a close still ends the program.
class WindowScreen final : public Screen {
  public:
    // A screen only where SDL runs on a real display (x11, wayland or
    // kmsdrm): SDL falls back to its offscreen or dummy driver without a
    // word. Else why not: as well where the display is there but the window
    // cannot be had as it must be (the display refuses to open, the window
    // is not shown within MAP_WAIT_BOUND, it has no title), or where the
    // display fails meanwhile.
    static WindowOpening open(const WindowOptions& options);
    ~WindowScreen() override;

    WindowScreen(const WindowScreen&) = delete;
    WindowScreen& operator=(const WindowScreen&) = delete;

    void present_page(const Page& page) override;
    void refresh_pixels(const Page& page) override;
    void handle_events_until(Deadline deadline, KeyboardBuffer* keys) override;

  private:
    explicit WindowScreen(WindowParts parts);

    // Settles whether vsync is real; a display that fails meanwhile is left
    // for the caller to find.
    void measure_vsync();
    void update_refresh_period();
    bool renderer_syncs_itself() const;
    bool visible() const;
    // Whether the window is within the largest size worth drawing; one
    // beyond it is asked to shrink back, and not drawn meanwhile.
    bool within_useful_size();
    void handle(const SDL_Event& event, KeyboardBuffer* keys);
    void toggle_fullscreen();
    // Draws the page and presents it on the refresh's beat; stops at a
    // display lost on the way, for the caller to report.
    void show_on_the_beat(const Page& page);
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
    FramePacer pacer_;
    bool vsync_real_ = false;
    // Presents in a row that came back far sooner than a refresh.
    int early_presents_ = 0;
    bool redraw_needed_ = false;
    // The display went away or refused a request: nothing is drawn any more.
    bool display_failed_ = false;
};

}  // namespace window
