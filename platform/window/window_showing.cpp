/*
 * Takes a hidden window through title check, mapping and frame fit, in that order, and returns the
 * first failure as text. The title and mapping results are held back until the display has been
 * checked, so that a lost display is not reported as a missing title or a slow window manager.
 */
#include "platform/window/window_showing.h"

#include "platform/window/descriptor_headroom.h"
#include "platform/window/display_loss.h"
#include "platform/window/frame_extents.h"
#include "platform/window/map_wait.h"
#include "platform/window/opening_size.h"
#include "platform/window/title_check.h"

namespace window {

namespace {

bool display_failed() {
    return display_was_lost() || refused_request().has_value();
}

}  // namespace

std::string show_new_window(SDL_Window* window, WindowSize usable) {
    const bool titled = window_has_title(window);
    if (display_failed()) return "the display failed";
    if (!titled) return with_open_files_cause("the window could not be given its title");
    const bool shown = show_window_within(window, MAP_WAIT_BOUND);
    if (display_failed()) return "the display failed";
    if (!shown) {
        return "the window manager did not show the window within " +
               std::to_string(MAP_WAIT_BOUND.count()) + " s";
    }
    // Frame extents are read only after mapping; when there are none, the window keeps its size.
    if (const auto frame = frame_extents(window)) {
        WindowSize size;
        SDL_GetWindowSize(window, &size.width, &size.height);
        const WindowSize framed = opening_size(room_inside_frame(usable, *frame), size);
        if (framed != size) SDL_SetWindowSize(window, framed.width, framed.height);
    }
    return {};
}

}  // namespace window
