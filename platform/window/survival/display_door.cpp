#include "platform/window/survival/display_door.h"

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
#include "platform/window/survival/wayland_connection.h"

namespace window {

namespace {

// What the door found, for the whole process: the display's connection is
// one, and so is its loss.
std::atomic<bool> display_lost{false};
std::atomic<bool> request_refused{false};
std::array<char, 128> refusal_text{};

// Where a crash, or a loss Xlib notices, goes back to while a call runs
// through the door, and how that call meets a loss.
sigjmp_buf back_at_the_door;
volatile sig_atomic_t guarding = 0;
volatile sig_atomic_t returns_on_loss = 0;
// The window's display, once the window exists.
Display* window_display = nullptr;
// The window's connection, once it is known.
volatile sig_atomic_t connection_fd = -1;
// The calling thread's signal mask outside the door, the one a crash comes
// back with. The window's thread never changes it.
sigset_t mask_outside;

// The crashes taken back: Xlib's own assertions on the replies of a dead
// connection abort.
constexpr int CRASHES[] = {SIGSEGV, SIGBUS, SIGABRT};
struct sigaction previous_crash_actions[std::size(CRASHES)];

// SIGPIPE, caught while the door keeps it (it was the default), else left
// as it was.
bool sigpipe_caught = false;
struct sigaction previous_sigpipe_action;
// A SIGPIPE came while a call ran through the door.
volatile sig_atomic_t sigpipe_in_call = 0;
// After step_aside: SIGPIPE is blocked for each call instead.
bool blocking_sigpipe = false;

// Back to the door at once, leaving SDL (and Xlib's lock on that display)
// as they are: nothing calls them on it again.
[[noreturn]] void back_to_the_door() {
    display_lost = true;
    guarding = 0;
    siglongjmp(back_at_the_door, 1);
}

// Called first on a lost connection, on any of the process's X displays;
// Xlib's default prints a line and exits. A call through the door that is
// to return on a loss returns from here, before Xlib calls the exit handler
// and goes on with empty replies; SDL's own second connection, which it
// closes at its end, has Xlib's exit handler, which would end the process
// without a word.
int note_lost_connection(Display*) {
    display_lost = true;
    if (guarding != 0 && returns_on_loss != 0 && window_display != nullptr) back_to_the_door();
    return 0;
}

// Called next; Xlib's default exits. Returning keeps the process going.
void keep_running(Display*, void*) {
    display_lost = true;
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
    if (!request_refused.exchange(true)) {
        // No request is made here, as Xlib asks of an error handler.
        XGetErrorText(display, error->error_code, refusal_text.data(),
                      static_cast<int>(refusal_text.size()));
    }
    return 0;
}

// Whether the peer closed the connection `fd`. Async-signal-safe.
bool peer_hung_up(int fd) {
    if (fd < 0) return false;
    pollfd connection{fd, POLLRDHUP, 0};
    return poll(&connection, 1, 0) == 1 &&
           (connection.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

// A crash on a dead connection: SDL's, after a noted loss (SDL goes on with
// the empty replies), OpenGL's, which reads the connection without Xlib and
// crashes before Xlib has noticed anything, Xlib's own assertions, and SDL
// tearing down a Wayland start that failed on a compositor gone.
void on_crash(int signal_number) {
    if (guarding != 0 && (display_lost || peer_hung_up(connection_fd))) back_to_the_door();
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

// The SIGPIPE's usual course, which the door's handler stood in the way of.
void give_back_sigpipe() {
    if (!sigpipe_caught) return;
    sigaction(SIGPIPE, &previous_sigpipe_action, nullptr);
    sigpipe_caught = false;
}

// A write to the dead connection raised it while a call ran through the
// door: the write fails, Xlib notes the loss. One from elsewhere takes its
// usual course, at once or as the call ends.
void on_sigpipe(int) {
    if (guarding != 0) {
        sigpipe_in_call = 1;
        return;
    }
    give_back_sigpipe();
    // Delivered as this handler returns.
    raise(SIGPIPE);
}

void catch_sigpipe() {
    struct sigaction current {};
    if (sigaction(SIGPIPE, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
    signal_handling::catch_signal(SIGPIPE, on_sigpipe, signal_handling::Handler::returns,
                                  &previous_sigpipe_action);
    sigpipe_caught = true;
}

bool sigpipe_pending() {
    sigset_t pending;
    sigpending(&pending);
    return sigismember(&pending, SIGPIPE) == 1;
}

// Runs `call` guarded; false when it came back to the door instead. No
// signal mask is saved: that would be a system call for every call.
bool returned(void (*call)(void*), void* context) {
    if (sigsetjmp(back_at_the_door, 0) != 0) return false;
    guarding = 1;
    call(context);
    guarding = 0;
    return true;
}

}  // namespace

DisplayDoor::DisplayDoor(int wayland_connection) {
    pthread_sigmask(SIG_BLOCK, nullptr, &mask_outside);
    XSetErrorHandler(note_refused_request);
    XSetIOErrorHandler(note_lost_connection);
    catch_sigpipe();
    if (wayland_connection >= 0) {
        connection_fd = wayland_connection;
        take_back_crashes_on_a_dead_connection();
    }
}

DisplayDoor::~DisplayDoor() {
    give_back_sigpipe();
}

void DisplayDoor::attach(SDL_Window* window) {
    window_ = window;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) return;
    if (info.subsystem == SDL_SYSWM_X11) {
        x11_ = info.info.x11.display;
        window_display = x11_;
        XSetIOErrorExitHandler(window_display, keep_running, nullptr);
        connection_fd = ConnectionNumber(window_display);
        // From here a loss no longer ends the process, so SDL may go on to
        // crash on it: such a crash is taken back at the door.
        take_back_crashes_on_a_dead_connection();
    }
    wayland_ = wayland_connection_of(window);
}

void DisplayDoor::step_aside() {
    give_back_sigpipe();
    blocking_sigpipe = true;
}

bool DisplayDoor::run(void (*call)(void*), void* context, Mode mode) {
    if (display_lost) return false;
    // Fixed for the call: a longjmp comes back to them.
    const bool blocking = blocking_sigpipe;
    sigset_t sigpipe_only;
    sigset_t previous_mask = mask_outside;
    bool sigpipe_was_pending = false;
    if (blocking) {
        sigemptyset(&sigpipe_only);
        sigaddset(&sigpipe_only, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &sigpipe_only, &previous_mask);
        sigpipe_was_pending = sigpipe_pending();
    }
    const bool ends_the_process = mode == Mode::ends_the_process && window_display != nullptr;
    if (ends_the_process) XSetIOErrorExitHandler(window_display, end_at_once, nullptr);
    returns_on_loss = mode == Mode::ends_the_process ? 0 : 1;
    if (!returned(call, context)) {
        // Back from a crash's handler, which blocks every signal.
        pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr);
        if (blocking) pthread_sigmask(SIG_BLOCK, &sigpipe_only, nullptr);
    }
    returns_on_loss = 0;
    if (ends_the_process && !display_lost)
        XSetIOErrorExitHandler(window_display, keep_running, nullptr);
    if (blocking) {
        // A write to the dead connection raised it; one sent by someone else
        // before the loss stays pending and is delivered below.
        if (display_lost && !sigpipe_was_pending && sigpipe_pending()) {
            const timespec no_wait{};
            sigtimedwait(&sigpipe_only, nullptr, &no_wait);
        }
        pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr);
    } else if (sigpipe_in_call != 0) {
        sigpipe_in_call = 0;
        // Not the dead connection's: sent by someone else.
        if (!display_lost) {
            give_back_sigpipe();
            raise(SIGPIPE);
        }
    }
    return !display_lost;
}

std::optional<std::string> DisplayDoor::failure(const std::string& display) const {
    if (display_lost) return "in the window: " + display + " went away";
    if (request_refused) {
        return "in the window: " + display +
               " refused a request: " + std::string(refusal_text.data());
    }
    return std::nullopt;
}

bool DisplayDoor::lost() const {
    return display_lost;
}

bool DisplayDoor::refused() const {
    return request_refused;
}

bool DisplayDoor::still_there() {
    if (display_lost) return false;
    if (wayland_ != nullptr && wayland_connection_failed(wayland_)) display_lost = true;
    return !display_lost;
}

bool DisplayDoor::wait_for_input(Clock::duration timeout) {
    if (x11_ == nullptr) return false;
    // Events already read sit in Xlib's queue, where the socket shows none.
    if (XEventsQueued(x11_, QueuedAlready) > 0) return true;
    pollfd connection{ConnectionNumber(x11_), POLLIN, 0};
    const timespec wait = timespec_of(timeout);
    ppoll(&connection, 1, &wait, nullptr);
    return true;
}

bool DisplayDoor::hung_up() {
    if (display_lost) return true;
    const int fd = x11_ != nullptr       ? ConnectionNumber(x11_)
                   : wayland_ != nullptr ? wl_display_get_fd(wayland_)
                                         : -1;
    if (peer_hung_up(fd)) display_lost = true;
    return display_lost;
}

bool DisplayDoor::window_exists() {
    if (hung_up()) return false;
    if (x11_ == nullptr) return true;
    Status found = 0;
    through([&] {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        // SDL's OpenGL renderer on X11 made the window again: its X window
        // now, as SDL knows it.
        if (SDL_GetWindowWMInfo(window_, &info) != SDL_TRUE) return;
        // Refused, and so noted, for a window that is gone.
        XWindowAttributes attributes{};
        found = XGetWindowAttributes(x11_, info.info.x11.window, &attributes);
    });
    return found != 0 && !display_lost;
}

bool DisplayDoor::confirmed_there() {
    if (wayland_ != nullptr && wayland_connection_failed(wayland_)) display_lost = true;
    window_exists();
    return !display_lost && !request_refused;
}

}  // namespace window
