#include "platform/window/display_loss.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <array>
#include <atomic>

namespace window {

namespace {

std::atomic<bool> lost{false};
std::atomic<bool> refused{false};
std::array<char, 128> refusal_text{};

// Called first on a lost connection; Xlib's default prints a line and
// exits.
int note_lost_connection(Display*) {
    lost = true;
    return 0;
}

// Called next; Xlib's default exits. Returning keeps the process going.
void keep_running(Display*, void*) {
    lost = true;
}

// Called for every refused request that SDL does not catch itself; Xlib's
// default prints it and exits. Only the first one is kept: the later ones
// follow from it (a destroyed window refuses everything done to it).
int note_refused_request(Display* display, XErrorEvent* error) {
    if (!refused.exchange(true)) {
        // No request is made here, as Xlib asks of an error handler.
        XGetErrorText(display, error->error_code, refusal_text.data(),
                      static_cast<int>(refusal_text.size()));
    }
    return 0;
}

}  // namespace

void watch_for_display_loss() {
    XSetErrorHandler(note_refused_request);
    XSetIOErrorHandler(note_lost_connection);
}

void keep_running_after_display_loss(SDL_Window* sdl_window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(sdl_window, &info) != SDL_TRUE) return;
    if (info.subsystem != SDL_SYSWM_X11) return;
    XSetIOErrorExitHandler(info.info.x11.display, keep_running, nullptr);
}

bool display_was_lost() {
    return lost;
}

std::optional<std::string> refused_request() {
    if (!refused) return std::nullopt;
    return std::string(refusal_text.data());
}

DisplayWatch::DisplayWatch(SDL_Window* sdl_window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(sdl_window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11)
        display_ = info.info.x11.display;
}

bool DisplayWatch::still_there() {
    if (lost) return false;
    // Reading a connection the server closed calls the IO error handler.
    if (display_ != nullptr) XEventsQueued(display_, QueuedAfterReading);
    return !lost;
}

bool DisplayWatch::wait_for_input(std::chrono::milliseconds timeout) {
    if (display_ == nullptr) return false;
    // Events already read sit in Xlib's queue, where the socket shows none.
    if (XEventsQueued(display_, QueuedAlready) > 0) return true;
    pollfd connection{ConnectionNumber(display_), POLLIN, 0};
    poll(&connection, 1, static_cast<int>(timeout.count()));
    return true;
}

}  // namespace window
