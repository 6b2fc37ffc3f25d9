#include "platform/core/presenter.h"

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
    const Showing showing = device_->stage_page(page);
    switch (showing) {
        case Showing::nothing:
            return;
        case Showing::on_the_beat: {
            pacer_.set_period(device_->refresh_period());
            // A change ready late waits for the next beat rather than going
            // out between two.
            const Deadline beat = pacer_.present_at(clock_.now());
            wait(beat, EventScope::no_input, nullptr);
            page_goes(beat);
            device_->show_staged();
            pacer_.presented(clock_.now());
            page_on_screen_ = true;
            return;
        }
        case Showing::on_the_refresh: {
            pacer_.set_period(device_->refresh_period());
            const Deadline aimed_at = pacer_.present_at(clock_.now());
            page_goes(aimed_at);
            device_->show_staged();
            shown_on_the_refresh(clock_.now());
            page_on_screen_ = true;
            return;
        }
        case Showing::on_its_own_frame:
            device_->show_staged();
            return;
    }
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

void Presenter::shown_on_the_refresh(Deadline when) {
    const auto last = pacer_.last_beat();
    const bool early = last && when - *last < pacer_.period() / 2;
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
    device_->finish();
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
