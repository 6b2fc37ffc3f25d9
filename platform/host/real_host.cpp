#include "platform/host/real_host.h"

#include <unistd.h>

#include <thread>

#include "platform/host/redirected_input.h"
#include "platform/host/screen_choice.h"
#include "platform/host/text_screen.h"
#include "platform/program_ended.h"

namespace {

using Clock = std::chrono::steady_clock;

// One step of the count-down: 23 of them keep a frame's idle time well inside
// a 60 Hz refresh, so most of a frame is the page copy's wait.
constexpr auto IDLE_STEP = std::chrono::microseconds(200);
// Idle steps are slept in batches of at most this much.
constexpr auto IDLE_BATCH = std::chrono::milliseconds(1);

}  // namespace

RealHost::RealHost() : stdin_is_terminal_(isatty(STDIN_FILENO) == 1) {}

RealHost::~RealHost() = default;

void RealHost::choose_screen() {
    screen_ = open_window();
    if (!screen_) screen_ = open_terminal(stdin_is_terminal_);
    if (!screen_) throw IllegalFunctionCall("in select_screen: no display");
}

KeyboardBuffer* RealHost::key_sink() { return stdin_is_terminal_ ? &keys_ : nullptr; }

void RealHost::handle_events_now() {
    if (screen_) screen_->handle_events_until(Clock::now(), key_sink());
}

void RealHost::show(VisualEffect effect) {
    switch (effect) {
        case VisualEffect::none:
            break;
        case VisualEffect::pixels:
            pixels_pending_ = true;
            break;
        case VisualEffect::whole_page:
            pixels_pending_ = false;
            if (screen_) screen_->present_page(display_.visual());
            break;
        case VisualEffect::text_screen:
            clear_text_screen();
            break;
    }
}

void RealHost::show_pending_pixels() {
    if (!pixels_pending_) return;
    pixels_pending_ = false;
    if (screen_) screen_->refresh_pixels(display_.visual());
}

void RealHost::select_screen(int mode, int active_page, int visual_page) {
    if (!screen_ && !display_.in_graphics_mode()) choose_screen();
    show(display_.select_screen(mode, active_page, visual_page));
}

void RealHost::clear_screen() { show(display_.clear_screen()); }

void RealHost::set_window(float x1, float y1, float x2, float y2) {
    show(display_.set_window(x1, y1, x2, y2));
}

void RealHost::plot(float x, float y, int colour) { show(display_.plot(x, y, colour)); }

void RealHost::copy_page(int source, int destination) {
    show(display_.copy_page(source, destination));
}

void RealHost::finish_idle_time() {
    if (Clock::now() >= idle_until_) return;
    if (screen_) {
        screen_->handle_events_until(idle_until_, key_sink());
    } else {
        std::this_thread::sleep_until(idle_until_);
    }
}

void RealHost::idle_step() {
    show_pending_pixels();
    const auto now = Clock::now();
    if (idle_until_ < now) idle_until_ = now;
    idle_until_ += IDLE_STEP;
    if (idle_until_ - now >= IDLE_BATCH) finish_idle_time();
}

KeyString RealHost::poll_key() {
    show_pending_pixels();
    finish_idle_time();
    if (stdin_is_terminal_) {
        handle_events_now();
        return keys_.take();
    }
    // Redirected input: exactly its next byte, so a given input always gives
    // the same run; the screen keeps answering while it waits.
    const auto byte = next_input_byte([this] { handle_events_now(); });
    if (!byte) {
        // A signal that arrived with the end of the input (Ctrl+C ends the
        // whole pipeline) ends the program as a signal, not as the input.
        handle_events_now();
        throw ProgramEnded{0};
    }
    return KeyString::ordinary(*byte);
}

void RealHost::terminate() { throw ProgramEnded{0}; }
