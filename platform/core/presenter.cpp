#include "platform/core/presenter.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/core/illegal_function_call.h"

namespace {

// Whole refreshes in `span`, rounded as `up` says; at least one.
long refreshes_in(Clock::duration span, Clock::duration period, bool up) {
    if (period <= Clock::duration::zero() || span <= Clock::duration::zero()) return 1;
    const auto whole = span / period;
    const auto rest = span % period;
    const bool one_more = up ? rest > Clock::duration::zero() : 2 * rest >= period;
    const auto refreshes = whole + (one_more ? 1 : 0);
    return refreshes < 1 ? 1 : static_cast<long>(refreshes);
}

}  // namespace

Presenter::Presenter(std::unique_ptr<DisplayDevice> device, Clock& clock)
    : device_(std::move(device)), clock_(clock), pacer_(device_->refresh_period()) {}

Presenter::~Presenter() {
    if (display_gone_ || left_for_message_) return;
    last_page_goes();
}

template <class Call>
decltype(auto) Presenter::reported(Call&& call) {
    try {
        return call();
    } catch (const IllegalFunctionCall&) {
        display_gone_ = true;
        throw;
    }
}

void Presenter::present_page(const Page& page) {
    if (display_gone_ || left_for_message_) return;
    reported([&] { present(page); });
}

void Presenter::present(const Page& page) {
    switch (device_->stage_page(page)) {
        case Showing::nothing:
            return;
        case Showing::on_the_beat:
            present_on_the_beat();
            break;
        case Showing::on_the_refresh:
            present_on_the_refresh();
            break;
        case Showing::on_its_own_frame:
            present_on_its_own_frame();
            break;
    }
    page_on_screen_ = true;
}

void Presenter::present_on_the_beat() {
    pacer_.set_period(device_->refresh_period());
    // A change ready late waits for the next beat rather than going out
    // between two.
    const Deadline beat = pacer_.present_at(clock_.now());
    wait(beat, EventScope::no_input, nullptr);
    page_goes(beat);
    device_->show_staged();
    pacer_.presented(clock_.now());
}

void Presenter::present_on_the_refresh() {
    pacer_.set_period(device_->refresh_period());
    const Clock::duration period = pacer_.period();
    const Deadline aimed_at = pacer_.present_at(clock_.now());
    // Due on a refresh after the next: shown once the one before it has
    // passed, a quarter of a period in, so that it waits for the one due.
    if (const auto last = pacer_.last_beat(); last && aimed_at - *last > period) {
        wait(aimed_at - period + period / 4, EventScope::no_input, nullptr);
    }
    page_goes(aimed_at);
    device_->show_staged();
    shown_on_the_refresh(clock_.now(), aimed_at);
}

void Presenter::present_on_its_own_frame() {
    // The frames a change waits through come one after the other; the
    // first it meets may come after the program was busy past some.
    own_frames_.gap();
    const std::optional<Clock::duration> frames_apart = own_frames_.period();
    pacer_.set_period(frames_apart.value_or(device_->refresh_period()));
    pacer_.present_at(clock_.now());
    // A frame a little early counts as at the change's moment: by the
    // pacer's tolerance, or, for frames that stray more, by twice their
    // spread, up to half their period (a frame nearer the moment than the
    // next would be).
    const Clock::duration tolerance = pacer_.period() / 8;
    Clock::duration early = tolerance;
    if (const auto spread = own_frames_.spread()) {
        early = std::clamp(2 * *spread, tolerance, *frames_apart / 2);
    }
    Deadline frame;
    do {
        const Clock::duration age = device_->await_frame();
        frame = clock_.now() - age;
        own_frames_.frame_at(frame);
    } while (!pacer_.due_at(frame, early));
    page_goes(frame);
    device_->show_staged();
    pacer_.shown_in_frame(frame);
}

void Presenter::page_goes(Deadline next) {
    const auto last = pacer_.last_beat();
    if (!page_on_screen_ || !last) return;
    device_->page_stayed(refreshes_in(next - *last, pacer_.period(), false));
}

void Presenter::last_page_goes() {
    const auto last = pacer_.last_beat();
    if (!page_on_screen_ || !last) return;
    page_on_screen_ = false;
    try {
        device_->page_stayed(refreshes_in(clock_.now() - *last, pacer_.period(), true));
    } catch (...) {
        // Told on the way out: nothing is left to hear of a failure.
    }
}

void Presenter::shown_on_the_refresh(Deadline when, Deadline aimed_at) {
    const bool early = pacer_.last_beat() && when < aimed_at - pacer_.period() / 2;
    early_presents_ = early ? early_presents_ + 1 : 0;
    if (early_presents_ >= EARLY_PRESENTS_TO_GIVE_UP) {
        early_presents_ = 0;
        device_->stop_waiting_for_the_refresh();
    }
    pacer_.synced(when);
}

void Presenter::refresh_pixels(const Page& page) {
    if (display_gone_ || left_for_message_) return;
    reported([&] { device_->show_pixels(page); });
}

void Presenter::handle_events_until(Deadline deadline, KeyboardBuffer* keys) {
    if (display_gone_) {
        handle_events_of_a_lost_display(keys);
        return;
    }
    reported([&] { wait(deadline, EventScope::all, keys); });
}

void Presenter::handle_events_of_a_lost_display(KeyboardBuffer* keys) {
    try {
        device_->handle_events(clock_.now(), EventScope::all, keys);
    } catch (const IllegalFunctionCall&) {
        // Reported once already.
    }
}

void Presenter::wait(Deadline deadline, EventScope scope, KeyboardBuffer* keys) {
    Deadline now = clock_.now();
    if (now >= deadline) {
        device_->handle_events(now, scope, keys);
        return;
    }
    // The events pending now need no handling first: the device's wait
    // returns at once for them.
    for (;;) {
        switch (device_->wait_for_events(now, deadline, scope)) {
            case EventWait::looked:
                break;
            case EventWait::use_the_clock:
                // The clock's sleep may end a little early (a browser's
                // timers keep whole milliseconds): the host makes that up
                // at its next wait, so there is no second one here.
                clock_.sleep_until(deadline);
                device_->handle_events(clock_.now(), scope, keys);
                return;
            case EventWait::display_gone:
                // Handled once more, for the device to report the loss;
                // a device that does not is reported for.
                display_gone_ = true;
                device_->handle_events(clock_.now(), scope, keys);
                throw IllegalFunctionCall("in the screen: the display went away");
        }
        now = clock_.now();
        device_->handle_events(now, scope, keys);
        now = clock_.now();
        if (now >= deadline) return;
    }
}

void Presenter::finish() {
    if (display_gone_ || left_for_message_) return;
    last_page_goes();
    // A display found gone here is reported as at any other call.
    reported([&] { device_->finish(); });
}

void Presenter::prepare_for_message() {
    if (display_gone_) {
        try {
            device_->prepare_for_message();
        } catch (const IllegalFunctionCall&) {
            // Reported once already.
        }
    } else {
        if (!left_for_message_) last_page_goes();
        left_for_message_ = true;
        reported([&] { device_->prepare_for_message(); });
    }
    left_for_message_ = true;
}

std::unique_ptr<Screen> present_on(std::unique_ptr<DisplayDevice> device, Clock& clock) {
    return std::make_unique<Presenter>(std::move(device), clock);
}
