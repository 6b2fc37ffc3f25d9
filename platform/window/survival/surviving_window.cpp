#include "platform/window/survival/surviving_window.h"

#include <utility>

#include "platform/core/illegal_function_call.h"

namespace window {

SurvivingWindow::SurvivingWindow(std::unique_ptr<WindowDevice> window,
                                 std::unique_ptr<DisplayDoor> door, std::string display)
    : window_(std::move(window)), door_(std::move(door)), display_(std::move(display)) {}

SurvivingWindow::~SurvivingWindow() {
    close();
}

void SurvivingWindow::report_failed_display() {
    if (const auto failure = door_->failure(display_)) throw IllegalFunctionCall(*failure);
}

std::optional<std::string> SurvivingWindow::measure_vsync(Clock& clock) {
    door_->through([&] { window_->measure_vsync(clock); });
    return door_->failure(display_);
}

Showing SurvivingWindow::stage_page(const Page& page) {
    Showing showing = Showing::nothing;
    if (door_->still_there()) door_->through([&] { showing = window_->stage_page(page); });
    report_failed_display();
    return showing;
}

void SurvivingWindow::show_staged() {
    door_->through([&] { window_->show_staged(); });
    report_failed_display();
}

void SurvivingWindow::stop_waiting_for_the_refresh() {
    door_->through([&] { window_->stop_waiting_for_the_refresh(); });
}

void SurvivingWindow::show_pixels(const Page& page) {
    door_->through([&] { window_->show_pixels(page); });
    report_failed_display();
}

void SurvivingWindow::handle_events(Deadline now, EventScope scope, KeyboardBuffer* keys) {
    if (scope == EventScope::no_input) return;
    if (door_->still_there()) door_->through([&] { window_->handle_events(now, scope, keys); });
    report_failed_display();
}

EventWait SurvivingWindow::wait_for_events(Deadline now, Deadline until, EventScope scope) {
    if (scope == EventScope::no_input) return EventWait::use_the_clock;
    if (window_->window() == nullptr || !door_->still_there()) return EventWait::display_gone;
    if (door_->wait_for_input(window_->wake_by(now, until) - now)) return EventWait::looked;
    EventWait wait = EventWait::display_gone;
    door_->through([&] { wait = window_->wait_for_events(now, until, scope); });
    return wait;
}

void SurvivingWindow::prepare_for_message() {
    door_->step_aside();
}

void SurvivingWindow::close() {
    if (window_->window() == nullptr) return;
    // SDL would wait for ever for a window that is gone to be unmapped. One
    // that refused a request otherwise is still there, and closed as usual.
    if (door_->lost() || (door_->refused() && !door_->window_exists())) {
        window_->abandon();
        return;
    }
    const bool closed = door_->closing([this] {
        window_->close_window();
        // A Wayland connection that hung up meanwhile is noticed before SDL
        // closes it.
        if (!door_->hung_up()) window_->close_video();
    });
    if (!closed) window_->abandon();
}

void SurvivingWindow::finish() {
    if (window_->window() == nullptr) return;
    door_->confirmed_there();
    report_failed_display();
    close();
    // SDL's teardown has requests of its own refused (about the window it
    // has just destroyed): only a loss counts.
    if (door_->lost()) report_failed_display();
}

}  // namespace window
