#pragma once

#include <SDL.h>

#include <chrono>
#include <optional>
#include <string>

#include "platform/core/clock.h"

struct _XDisplay;
struct wl_display;

namespace window {

// What Xlib reports behind the program's back. Its own answer to either
// report is to end the process from inside whatever call noticed it: a lost
// connection (the X server ended, or another client killed ours) prints a
// line and exits; a refused request (another client destroyed the window, a
// drawable gone) prints the error and exits. Instead both are only noted
// here, and the window reports them as a failure of the display, on the
// fatal path.

// Takes over Xlib's handlers for the whole process, so that a lost
// connection and a refused request are noted, not the end. Call before SDL
// opens its connection, so that SDL's own error handler, which passes errors
// on to the one it found, passes them on to this one.
void take_over_xlib_error_handlers();

// Keeps Xlib from exiting after a lost connection on the window's display:
// Xlib's calls on that connection return at once from then on. Call as soon
// as the window exists (the connection is SDL's). Does nothing for drivers
// other than x11.
//
// Before that, inside SDL's video start, a lost connection still has Xlib
// exit with status 1 (and no message): Xlib reads the exit handler before it
// calls the IO error handler, so only a handler set when the connection
// opens would do, and SDL's start does not survive a dead connection (it
// frees the empty replies it gets, and crashes), so Xlib's exit is the
// better end there.
void keep_running_after_display_loss(SDL_Window* window);

// Takes back, as survive_display_loss says, a crash while the Wayland
// connection `fd` (the one handed to SDL) is hung up: SDL's video start,
// failing on a compositor that went away, crashes tearing down what it had
// set up.
void take_back_crashes_once_wayland_hangs_up(int fd);

// Runs `call` guarded as survive_display_loss does, but with a loss that
// Xlib notices during it ending the process at once, with status 1 and no
// message, as inside SDL's video start. For SDL's calls that go round a
// loop for ever once the connection is lost under them: its wait for the
// server to map a window, and a large property (the icon) written in
// pieces, where Xlib's writes to the dead connection take nothing. False
// when the connection was lost before.
bool exit_on_display_loss_during(void (*call)(void*), void* context);
template <class Call>
bool exit_on_display_loss_during(Call&& call) {
    return exit_on_display_loss_during([](void* c) { (*static_cast<Call*>(c))(); },
                                       static_cast<void*>(&call));
}

// Whether the connection has been lost.
bool display_was_lost();

// Notes a loss found other than by Xlib (a Wayland connection that failed):
// from then on it counts as one, as if Xlib had reported it.
void note_display_lost();

// Runs `call`, which talks to the X server through SDL, so that the server
// going away during it cannot end the process: the SIGPIPE of writing to the
// dead connection is taken back, and a crash on the empty replies of a dead
// connection comes back here, where the loss is reported instead: SDL's,
// after a noted loss (SDL goes on with them), OpenGL's, which reads the
// connection without Xlib and may crash before Xlib has noticed anything,
// and the aborts of Xlib's own assertions. A crash with the connection
// still there, or a SIGPIPE from elsewhere, takes its usual course. False
// when the connection was lost; SDL must not be called again then.
bool survive_display_loss(void (*call)(void*), void* context);
template <class Call>
bool survive_display_loss(Call&& call) {
    return survive_display_loss([](void* c) { (*static_cast<Call*>(c))(); },
                                static_cast<void*>(&call));
}

// Runs `call`, which frees what SDL made on the display, guarded as
// survive_display_loss does, and besides so that a loss Xlib notices during
// it, on any of SDL's connections, returns here at once: SDL's teardown
// waits in loops (for the window to be unmapped) that go round for ever on
// a dead connection, and closes a second connection on which Xlib would
// exit. False when the connection was lost, before or during it; SDL must
// not be called again then.
bool close_surviving_display_loss(void (*call)(void*), void* context);
template <class Call>
bool close_surviving_display_loss(Call&& call) {
    return close_surviving_display_loss([](void* c) { (*static_cast<Call*>(c))(); },
                                        static_cast<void*>(&call));
}

// The first request the X server refused ("BadWindow"), if any.
std::optional<std::string> refused_request();

// The window's X connection, watched between SDL's calls: SDL's event pump
// does not survive reading a connection that dies under it (it goes on with
// the empty replies and crashes), so the program waits on the connection
// itself and reads what came before SDL does; a loss is then noticed here,
// and SDL is not called again. A Wayland connection is only asked whether
// it failed (SDL survives reading it, and says nothing but SDL_QUIT). For
// other drivers it watches nothing.
class DisplayWatch {
  public:
    explicit DisplayWatch(SDL_Window* window);

    // Reads what the server sent so far; false once the connection is lost
    // (at once, for a loss noticed before).
    bool still_there();
    // Waits up to `timeout` for the server to send something. False when
    // there is no connection to wait on: the caller waits its own way.
    bool wait_for_input(Clock::duration timeout);
    // Asks the server itself, rather than what it sent so far: false once
    // the connection is lost or hung up, or the X server refused a request
    // (or refuses this one: another client destroyed the window). A round
    // trip on X11.
    bool confirmed_there();
    // Whether the server closed the connection, which is then noted as
    // lost; it is not read.
    bool hung_up();
    // Whether the window is still there on the X server (another client may
    // have destroyed it); true for other drivers, false once the connection
    // is lost. A round trip on X11.
    bool window_exists();

  private:
    _XDisplay* display_ = nullptr;
    unsigned long x11_window_ = 0;
    wl_display* wayland_ = nullptr;
};

}  // namespace window
