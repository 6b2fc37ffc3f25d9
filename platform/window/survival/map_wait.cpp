#include "platform/window/survival/map_wait.h"

#include <thread>

#include "platform/window/x11_window.h"

namespace window {

namespace {

bool mapped_within(DisplayDoor& door, const X11Window& x11, std::chrono::milliseconds bound) {
    constexpr auto LOOK_AGAIN_AFTER = std::chrono::milliseconds(5);
    const auto deadline = std::chrono::steady_clock::now() + bound;
    bool mapped = false;
    // A display that fails meanwhile is the caller's to report.
    door.through([&] {
        XMapRaised(x11.display, x11.window);
        for (;;) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(x11.display, x11.window, &attributes) == 0) return;
            if (door.refused()) return;
            // Mapped, if not yet viewable inside a frame not yet shown: SDL
            // waits for no more.
            if (attributes.map_state != IsUnmapped) {
                mapped = true;
                return;
            }
            if (std::chrono::steady_clock::now() >= deadline) return;
            std::this_thread::sleep_for(LOOK_AGAIN_AFTER);
        }
    });
    return mapped;
}

}  // namespace

bool show_window_within(DisplayDoor& door, SDL_Window* window, std::chrono::milliseconds bound) {
    if (const auto x11 = x11_window_of(window)) {
        if (!mapped_within(door, *x11, bound)) return false;
    }
    // Mapped already, SDL's own wait for the map returns at once; a
    // connection lost just before would have it wait for ever.
    door.through([&] { SDL_ShowWindow(window); }, DisplayDoor::IfLost::ends_the_process);
    return true;
}

}  // namespace window
