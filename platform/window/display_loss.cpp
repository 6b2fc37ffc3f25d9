#include "platform/window/display_loss.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <unistd.h>
#include <wayland-client-core.h>

#include <array>
#include <atomic>
#include <ctime>

#include "platform/core/catch_signal.h"
#include "platform/core/clock.h"
#include "platform/window/wayland_connection.h"

namespace window {

namespace {

std::atomic<bool> lost{false};
std::atomic<bool> refused{false};
std::array<char, 128> refusal_text{};

// Where a crash, or a loss while SDL closes, goes back to, while a guarded
// call runs.
sigjmp_buf crash_return;
volatile sig_atomic_t guarding = 0;
// SDL is freeing what it made: its teardown waits in loops that go round
// for ever on a dead connection, and closes a second connection of its own
// whose exit handler, Xlib's, would end the process without a word.
volatile sig_atomic_t closing = 0;

// Called first on a lost connection, on any of the process's displays;
// Xlib's default prints a line and exits. While SDL closes, it goes back to
// the guard at once: called by Xlib, not as a signal, and nothing calls
// Xlib on that display again.
int note_lost_connection(Display*) {
    lost = true;
    if (closing != 0 && guarding != 0) {
        guarding = 0;
        siglongjmp(crash_return, 1);
    }
    return 0;
}

// Called next; Xlib's default exits. Returning keeps the process going.
void keep_running(Display*, void*) {
    lost = true;
}

// Instead of keep_running, where going on would never end. Neither Xlib's
// exit nor the process's exit handlers: OpenGL's threads may be running.
[[noreturn]] void end_at_once(Display*, void*) {
    _exit(1);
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

// The crashes taken back: Xlib's own assertions on the replies of a dead
// connection abort.
constexpr int CRASHES[] = {SIGSEGV, SIGBUS, SIGABRT};
struct sigaction previous_crash_actions[std::size(CRASHES)];
// The window's display, once there is one.
Display* window_display = nullptr;
// The window's connection, once it is known.
volatile sig_atomic_t connection_fd = -1;

// Whether the peer closed the connection `fd`. Async-signal-safe.
bool peer_hung_up(int fd) {
    if (fd < 0) return false;
    pollfd connection{fd, POLLRDHUP, 0};
    return poll(&connection, 1, 0) == 1 &&
           (connection.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

// Whether the server closed the window's connection. OpenGL's libraries
// read it without Xlib, and crash on the empty replies of a dead one before
// Xlib has noticed anything; SDL crashes tearing down a Wayland start that
// failed on a compositor gone. Async-signal-safe.
bool server_hung_up() {
    return peer_hung_up(connection_fd);
}

void on_crash(int signal_number) {
    if (guarding != 0 && (lost || server_hung_up())) {
        lost = true;
        guarding = 0;
        siglongjmp(crash_return, 1);
    }
    // Not a crash on a dead connection: put the handler back, and the
    // faulting instruction, run again, takes the crash's usual course.
    for (std::size_t i = 0; i < std::size(CRASHES); ++i) {
        if (CRASHES[i] == signal_number)
            sigaction(signal_number, &previous_crash_actions[i], nullptr);
    }
}

// Once: a second time would keep the handler itself as the one to put
// back.
void take_back_crashes_on_a_dead_connection() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (std::size_t i = 0; i < std::size(CRASHES); ++i) {
        signal_handling::catch_signal(CRASHES[i], on_crash,
                                      signal_handling::Handler::restores_and_ends,
                                      &previous_crash_actions[i]);
    }
}

bool sigpipe_pending() {
    sigset_t pending;
    sigpending(&pending);
    return sigismember(&pending, SIGPIPE) == 1;
}

}  // namespace

bool survive_display_loss(void (*call)(void*), void* context) {
    if (lost) return false;
    sigset_t sigpipe_only, previous_mask;
    sigemptyset(&sigpipe_only);
    sigaddset(&sigpipe_only, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &sigpipe_only, &previous_mask);
    const bool sigpipe_was_pending = sigpipe_pending();
    // The mask at this point, SIGPIPE blocked, is the one a crash comes back
    // with.
    if (sigsetjmp(crash_return, 1) == 0) {
        guarding = 1;
        call(context);
        guarding = 0;
    }
    // A write to the dead connection raised it; one sent by someone else
    // before the loss stays pending and is delivered below.
    if (lost && !sigpipe_was_pending && sigpipe_pending()) {
        const timespec no_wait{};
        sigtimedwait(&sigpipe_only, nullptr, &no_wait);
    }
    pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr);
    return !lost;
}

void take_over_xlib_error_handlers() {
    XSetErrorHandler(note_refused_request);
    XSetIOErrorHandler(note_lost_connection);
}

void keep_running_after_display_loss(SDL_Window* sdl_window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(sdl_window, &info) != SDL_TRUE) return;
    if (info.subsystem != SDL_SYSWM_X11) return;
    window_display = info.info.x11.display;
    XSetIOErrorExitHandler(window_display, keep_running, nullptr);
    connection_fd = ConnectionNumber(window_display);
    // From here a loss no longer ends the process, so SDL may go on to crash
    // on it: such a crash is taken back by survive_display_loss.
    take_back_crashes_on_a_dead_connection();
}

void take_back_crashes_once_wayland_hangs_up(int fd) {
    connection_fd = fd;
    take_back_crashes_on_a_dead_connection();
}

bool exit_on_display_loss_during(void (*call)(void*), void* context) {
    if (lost) return false;
    if (window_display != nullptr) XSetIOErrorExitHandler(window_display, end_at_once, nullptr);
    const bool survived = survive_display_loss(call, context);
    if (window_display != nullptr) XSetIOErrorExitHandler(window_display, keep_running, nullptr);
    return survived;
}

bool close_surviving_display_loss(void (*call)(void*), void* context) {
    closing = 1;
    const bool survived = survive_display_loss(call, context);
    closing = 0;
    return survived;
}

bool display_was_lost() {
    return lost;
}

void note_display_lost() {
    lost = true;
}

std::optional<std::string> refused_request() {
    if (!refused) return std::nullopt;
    return std::string(refusal_text.data());
}

DisplayWatch::DisplayWatch(SDL_Window* sdl_window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(sdl_window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        display_ = info.info.x11.display;
        x11_window_ = info.info.x11.window;
    }
    wayland_ = wayland_connection_of(sdl_window);
}

bool DisplayWatch::still_there() {
    if (lost) return false;
    if (wayland_ != nullptr && wayland_connection_failed(wayland_)) note_display_lost();
    // Reading a connection the server closed calls the IO error handler.
    if (display_ != nullptr) XEventsQueued(display_, QueuedAfterReading);
    return !lost;
}

bool DisplayWatch::wait_for_input(Clock::duration timeout) {
    if (display_ == nullptr) return false;
    // Events already read sit in Xlib's queue, where the socket shows none.
    if (XEventsQueued(display_, QueuedAlready) > 0) return true;
    pollfd connection{ConnectionNumber(display_), POLLIN, 0};
    const timespec wait = timespec_of(timeout);
    ppoll(&connection, 1, &wait, nullptr);
    return true;
}

bool DisplayWatch::hung_up() {
    if (lost) return true;
    const int fd = display_ != nullptr   ? ConnectionNumber(display_)
                   : wayland_ != nullptr ? wl_display_get_fd(wayland_)
                                         : -1;
    if (peer_hung_up(fd)) note_display_lost();
    return lost;
}

bool DisplayWatch::window_exists() {
    if (hung_up()) return false;
    if (display_ == nullptr) return true;
    // Refused, and so noted, for a window that is gone.
    XWindowAttributes attributes{};
    Status found = 0;
    survive_display_loss([&] { found = XGetWindowAttributes(display_, x11_window_, &attributes); });
    return found != 0 && !lost;
}

bool DisplayWatch::confirmed_there() {
    if (wayland_ != nullptr && wayland_connection_failed(wayland_)) note_display_lost();
    window_exists();
    return !lost && !refused;
}

}  // namespace window
