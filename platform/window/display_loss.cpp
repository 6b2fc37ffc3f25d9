#include "platform/window/display_loss.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <pthread.h>
#include <setjmp.h>
#include <signal.h>

#include <array>
#include <atomic>
#include <ctime>

#include "platform/core/ending_signals.h"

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

// Where a crash after a loss goes back to, while a guarded call runs.
sigjmp_buf crash_return;
volatile sig_atomic_t guarding = 0;
struct sigaction previous_segv, previous_bus;

void on_crash(int signal_number) {
    if (guarding != 0 && lost) {
        guarding = 0;
        siglongjmp(crash_return, 1);
    }
    // Not a crash on a dead connection: put the handler back, and the
    // faulting instruction, run again, takes the crash's usual course.
    sigaction(signal_number, signal_number == SIGSEGV ? &previous_segv : &previous_bus, nullptr);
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
    // From here a loss no longer ends the process, so SDL may go on to crash
    // on it: such a crash is taken back by survive_display_loss.
    ending_signals::catch_signal(SIGSEGV, on_crash, &previous_segv);
    ending_signals::catch_signal(SIGBUS, on_crash, &previous_bus);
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
