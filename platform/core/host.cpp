#include "platform/core/host.h"

#include "platform/core/program_ended.h"

Host::Host(ScreenOpener open_screen, KeySource& keys, Clock& clock, TextScreen& text_screen,
           Clock::duration idle_batch)
    : open_screen_(std::move(open_screen)),
      keys_(keys),
      clock_(clock),
      text_screen_(text_screen),
      idle_batch_(idle_batch) {}

Host::~Host() = default;

void Host::close_screen() {
    screen_.reset();
}

void Host::finish_screen() {
    if (screen_) screen_->finish();
}

void Host::handle_events_now() {
    if (screen_) screen_->handle_events_until(clock_.now(), keys_.typed_keys());
}

void Host::show(VisualEffect effect) {
    counting_down_ = false;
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
            text_screen_.clear();
            break;
    }
}

void Host::show_pending_pixels() {
    if (!pixels_pending_) return;
    pixels_pending_ = false;
    if (screen_) screen_->refresh_pixels(display_.visual());
}

void Host::select_screen(int mode, int active_page, int visual_page) {
    if (!screen_ && !display_.in_graphics_mode()) {
        screen_ = open_screen_();
        if (!screen_) throw IllegalFunctionCall("in select_screen: no display");
    }
    show(display_.select_screen(mode, active_page, visual_page));
}

void Host::clear_screen() {
    show(display_.clear_screen());
}

void Host::set_window(float x1, float y1, float x2, float y2) {
    show(display_.set_window(x1, y1, x2, y2));
}

void Host::plot(float x, float y, int colour) {
    show(display_.plot(x, y, colour));
}

void Host::copy_page(int source, int destination) {
    show(display_.copy_page(source, destination));
}

void Host::finish_idle_time() {
    if (clock_.now() >= idle_until_) return;
    if (screen_) {
        screen_->handle_events_until(idle_until_, keys_.typed_keys());
    } else {
        clock_.sleep_until(idle_until_);
    }
}

void Host::idle_step() {
    show_pending_pixels();
    const auto now = clock_.now();
    // A count-down starts from now: time spent before it is not slept
    // again. Within one, a batch that woke late is made up by the steps
    // after it, rather than adding its lateness to the count-down.
    if (!counting_down_ && idle_until_ < now) idle_until_ = now;
    counting_down_ = true;
    idle_until_ += IDLE_STEP;
    if (idle_until_ - now >= idle_batch_) finish_idle_time();
}

KeyString Host::poll_key() {
    show_pending_pixels();
    finish_idle_time();
    counting_down_ = false;
    const std::optional<KeyString> key = keys_.poll([this] { handle_events_now(); });
    if (!key) {
        // A signal that arrived with the end of the input (Ctrl+C ends the
        // whole pipeline) ends the program as a signal, not as the input.
        handle_events_now();
        throw ProgramEnded{0};
    }
    return *key;
}

void Host::terminate() {
    throw ProgramEnded{0};
}
