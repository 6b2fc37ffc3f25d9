/*
 * Takes a hidden window through its title, its mapping and its fit inside the frame, in that
 * order, and returns the reason at the first step that fails. After the title and the mapping the
 * door is asked about the display first, so that a lost display is not reported as a step's own
 * failure.
 */
#include "platform/window/survival/window_showing.h"

#include "platform/window/opening_size.h"
#include "platform/window/survival/descriptor_headroom.h"
#include "platform/window/survival/frame_extents.h"
#include "platform/window/survival/map_wait.h"
#include "platform/window/survival/title_check.h"

namespace window {

std::string show_new_window(DisplayDoor& door, SDL_Window* window, WindowSize usable) {
    const auto display_failed = [&] { return door.lost() || door.refused(); };
    const bool titled = window_has_title(door, window);
    if (display_failed()) return "the display failed";
    if (!titled) return with_open_files_cause("the window could not be given its title");
    const bool shown = show_window_within(door, window, MAP_WAIT_BOUND);
    if (display_failed()) return "the display failed";
    if (!shown) {
        return "the window manager did not show the window within " +
               std::to_string(MAP_WAIT_BOUND.count()) + " s";
    }
    if (const auto frame = frame_extents(door, window)) {
        door.through([&] {
            WindowSize size;
            SDL_GetWindowSize(window, &size.width, &size.height);
            const WindowSize framed = opening_size(room_inside_frame(usable, *frame), size);
            // A window that already fits is not asked to resize.
            if (framed != size) SDL_SetWindowSize(window, framed.width, framed.height);
        });
    }
    // A display lost during the fit still gives an empty string; open_window asks the door again
    // after this call.
    return {};
}

}  // namespace window
