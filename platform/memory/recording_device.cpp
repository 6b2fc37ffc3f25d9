/*
 * Turns display calls into log entries and counters instead of a picture. A page is staged, then
 * shown, and the stay told afterwards moves the refresh count on for the next page. Typed keys and
 * a requested end wait here until events are handled.
 */
#include "platform/memory/recording_device.h"

#include "platform/core/frame_pacer.h"
#include "platform/core/illegal_function_call.h"
#include "platform/memory/page_digest.h"

namespace memory {

namespace {

constexpr int VIRTUAL_REFRESH_HZ = 60;

}  // namespace

RecordingDevice::RecordingDevice(EventLog& log, RecordingDevice** forget_me)
    : log_(log), forget_me_(forget_me) {}

RecordingDevice::~RecordingDevice() {
    // The pointer may already name another device, which must stay reachable.
    if (forget_me_ != nullptr && *forget_me_ == this) *forget_me_ = nullptr;
}

void RecordingDevice::look_at_the_display() const {
    if (display_lost_) throw IllegalFunctionCall("in the memory screen: the display went away");
}

Clock::duration RecordingDevice::refresh_period() {
    return refresh_period_of(VIRTUAL_REFRESH_HZ);
}

Showing RecordingDevice::stage_page(const Page& page) {
    look_at_the_display();
    // Digested now because show_staged is given no page.
    staged_digest_ = log_.digesting() ? page_digest(page) : 0;
    return Showing::on_the_beat;
}

void RecordingDevice::show_staged() {
    look_at_the_display();
    ++pages_presented_;
    if (log_.recording()) log_.record(PageShown{staged_digest_, refresh_});
}

void RecordingDevice::page_stayed(long refreshes) {
    // Stays of 2 and then 3 put three successive pages at refreshes 0, 2 and 5.
    refresh_ += refreshes;
    stays_.push_back(refreshes);
}

void RecordingDevice::show_pixels(const Page& page) {
    look_at_the_display();
    ++pixel_refreshes_;
    if (log_.recording()) log_.record(PixelsShown{log_.digesting() ? page_digest(page) : 0});
}

void RecordingDevice::handle_events(Deadline now, EventScope scope, KeyboardBuffer* keys) {
    if (log_.recording() && handlings_.size() < CALLS_KEPT) {
        handlings_.push_back({now, scope, keys != nullptr});
    }
    if (end_) {
        const ProgramEnded end = *end_;
        // Cleared before the throw, so one request ends the program once; it also comes ahead of a
        // lost display.
        end_.reset();
        throw end;
    }
    look_at_the_display();
    // Typed keys stay queued for a later call that takes input.
    if (scope == EventScope::no_input) return;
    for (const KeyString& key : typed_) {
        if (keys == nullptr || !keys->push(key)) ++keys_dropped_;
    }
    typed_.clear();
}

EventWait RecordingDevice::wait_for_events(Deadline now, Deadline until, EventScope scope) {
    if (log_.recording() && waits_.size() < CALLS_KEPT) waits_.push_back({now, until, scope});
    return display_lost_ ? EventWait::display_gone : EventWait::use_the_clock;
}

}  // namespace memory
