#include "platform/window/display_loss.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>

namespace window {

namespace {

std::atomic<bool> lost{false};

// Called first on a lost connection; Xlib's default prints a line.
int note_lost_connection(Display*) {
    lost = true;
    return 0;
}

// Called next; Xlib's default exits. Returning keeps the process going.
void keep_running(Display*, void*) {
    lost = true;
}

}  // namespace

void watch_for_display_loss(SDL_Window* sdl_window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(sdl_window, &info) != SDL_TRUE) return;
    if (info.subsystem != SDL_SYSWM_X11) return;
    XSetIOErrorHandler(note_lost_connection);
    XSetIOErrorExitHandler(info.info.x11.display, keep_running, nullptr);
}

bool display_was_lost() {
    return lost;
}

}  // namespace window
