#pragma once

#include <SDL.h>

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "platform/core/clock.h"

struct _XDisplay;
struct wl_display;

namespace window {

// The one way the window calls SDL and Xlib on its display, so that the
// display failing under it is survived and told, not the end of the
// process.
//
// What happens behind the program's back without it: Xlib's answer to a
// lost connection (the X server ended, or another client killed ours) is to
// print a line and exit from inside whatever call noticed it, and to a
// refused request (another client destroyed the window) to print the error
// and exit; SDL goes on with the empty replies of a dead connection and
// crashes, or goes round a loop for ever; OpenGL's libraries read the
// connection without Xlib and crash or abort on it before Xlib has noticed
// anything; a write to the dead connection raises SIGPIPE. Through the door,
// a loss ends the call at once and is noted, a refusal is noted, and both
// are told by `failure`; SDL is not called again after a loss (every later
// call through the door returns at once). A crash or a SIGPIPE that is not
// the display's takes its usual course.
//
// One per process, made before SDL's video starts, and living until SDL's
// video is closed or abandoned.
class DisplayDoor {
  public:
    // What a loss during a call does.
    enum class IfLost {
        // The call ends at once, back at the door.
        returns,
        // The process ends at once, with status 1 and no message: for SDL's
        // calls that go round a loop for ever once the connection is lost
        // under them, where leaving them would leave SDL in a state it
        // cannot be torn down from (its wait for the server to map a
        // window, a large property written in pieces). So it is inside
        // SDL's own video start too, where Xlib's own exit is kept.
        ends_the_process,
    };

    // Takes over Xlib's handlers and SIGPIPE for the whole process, and the
    // crashes of a Wayland start that fails on a compositor gone:
    // `wayland_connection` is the connection handed to SDL, or -1. Call
    // before SDL's video starts, so that SDL's own error handler, which
    // passes errors on to the one it found, passes them on to the door's.
    explicit DisplayDoor(int wayland_connection);
    ~DisplayDoor();
    DisplayDoor(const DisplayDoor&) = delete;
    DisplayDoor& operator=(const DisplayDoor&) = delete;

    // The window's connection, from the moment the window exists: a loss on
    // it no longer ends the process (inside SDL's video start Xlib reads
    // the exit handler before the connection is known, and SDL's start does
    // not survive a dead connection anyway), and it is watched between
    // calls. Does nothing for drivers other than x11 and wayland.
    void attach(SDL_Window* window);

    // Runs `call`, which talks to the display through SDL or Xlib, as
    // `if_lost` says. False when the display was lost, before (and then
    // `call` is not run) or during it. An exception `call` throws comes out
    // after the door is shut behind it.
    template <class Call>
    bool through(Call&& call, IfLost if_lost = IfLost::returns) {
        return pass(std::forward<Call>(call),
                    if_lost == IfLost::returns ? Mode::returns : Mode::ends_the_process);
    }
    // As `through`, for `call` freeing what SDL made: a loss returns at once
    // on any of SDL's connections, also the one SDL opens of its own and
    // closes as it ends.
    template <class Call>
    bool closing(Call&& call) {
        return pass(std::forward<Call>(call), Mode::closing);
    }

    // The fatal path's message is about to go out: SIGPIPE is the process's
    // own again, for a terminal's restore to take if it is to, and the
    // door keeps it away from calls through it by blocking it for each.
    void step_aside();

    // How the display failed, if it did: "went away", or "refused a
    // request: ..." (the first one), after `display`, its name. The place
    // of the IllegalFunctionCall that reports it.
    std::optional<std::string> failure(const std::string& display) const;
    bool lost() const;
    bool refused() const;

    // False once the connection was found lost. Nothing is read: on X11 a
    // loss is found by the calls through the door that read or write the
    // connection (SDL's event pump reads it at every handling of events,
    // and a wait on it returns at once for a connection hung up). A Wayland
    // connection is asked whether it failed: SDL survives reading it, and
    // tells a failed one only as SDL_QUIT.
    bool still_there();
    // Waits up to `timeout` for the X server to send something: SDL's event
    // pump does not survive reading a connection that dies under it, so the
    // program waits on the connection itself. False when there is none to
    // wait on (other drivers): the caller waits its own way.
    bool wait_for_input(Clock::duration timeout);
    // Asks the server itself rather than what it sent so far: false once
    // the connection is lost or hung up, or the X server refused a request
    // (or refuses this one: another client destroyed the window). A round
    // trip on X11.
    bool confirmed_there();
    // Whether the server closed the connection, which then counts as lost;
    // nothing is read.
    bool hung_up();
    // Whether the window is still there on the X server (another client may
    // have destroyed it, and SDL would then wait for ever for it to be
    // unmapped); true for other drivers, false once the connection is lost.
    // A round trip on X11.
    bool window_exists();

  private:
    enum class Mode { returns, ends_the_process, closing };

    template <class Call>
    bool pass(Call&& call, Mode mode) {
        std::exception_ptr thrown;
        auto caught = [&] {
            try {
                call();
            } catch (...) {
                thrown = std::current_exception();
            }
        };
        const bool survived =
            run([](void* context) { (*static_cast<decltype(caught)*>(context))(); }, &caught, mode);
        if (thrown) std::rethrow_exception(thrown);
        return survived;
    }
    bool run(void (*call)(void*), void* context, Mode mode);

    SDL_Window* window_ = nullptr;
    _XDisplay* x11_ = nullptr;
    wl_display* wayland_ = nullptr;
};

}  // namespace window
