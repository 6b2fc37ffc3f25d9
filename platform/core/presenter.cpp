#include "platform/core/presenter.h"

#include <utility>

Presenter::Presenter(std::unique_ptr<DisplayDevice> device, Clock& clock)
    : device_(std::move(device)), clock_(clock), pacer_(device_->refresh_period()) {}

void Presenter::present_page(const Page& page) {
    const Showing showing = device_->stage_page(page);
    switch (showing) {
        case Showing::nothing:
            return;
        case Showing::on_the_beat:
            pacer_.set_period(device_->refresh_period());
            // A change ready late waits for the next beat rather than going
            // out between two.
            wait(pacer_.present_at(clock_.now()), EventScope::no_input, nullptr);
            device_->show_staged();
            pacer_.presented(clock_.now());
            return;
        case Showing::on_the_refresh:
            pacer_.set_period(device_->refresh_period());
            device_->show_staged();
            shown_on_the_refresh(clock_.now());
            return;
        case Showing::on_its_own_frame:
            device_->show_staged();
            return;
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
    device_->show_pixels(page);
}

void Presenter::handle_events_until(Deadline deadline, KeyboardBuffer* keys) {
    wait(deadline, EventScope::all, keys);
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
                // Handled once more, for the device to report the loss, if
                // it has not yet.
                device_->handle_events(clock_.now(), scope, keys);
                return;
        }
        now = clock_.now();
        device_->handle_events(now, scope, keys);
        now = clock_.now();
        if (now >= deadline) return;
    }
}

void Presenter::prepare_for_message() {
    device_->prepare_for_message();
}

void Presenter::close_at_normal_end() {
    device_->close_at_normal_end();
}

std::unique_ptr<Screen> present_on(std::unique_ptr<DisplayDevice> device, Clock& clock) {
    return std::make_unique<Presenter>(std::move(device), clock);
}
