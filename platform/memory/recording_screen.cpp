/*
 * Logs the pictures it is given and plays out event handling on the fake clock. Handling events
 * delivers typed keys first, then throws a pending display loss or program end, and moves the
 * clock to the deadline only when neither is pending.
 */
#include "platform/memory/recording_screen.h"

#include "platform/core/illegal_function_call.h"
#include "platform/core/program_ended.h"
#include "platform/memory/page_digest.h"

namespace memory {

RecordingScreen::RecordingScreen(EventLog& log, FakeClock& clock, RecordingScreen** forget_me)
    : log_(log), clock_(clock), forget_me_(forget_me) {}

RecordingScreen::~RecordingScreen() {
    // The owner's pointer is cleared only while it still names this screen, so a pointer to
    // another one survives.
    if (forget_me_ != nullptr && *forget_me_ == this) *forget_me_ = nullptr;
}

void RecordingScreen::present_page(const Page& page) {
    ++pages_presented_;
    if (log_.recording()) log_.record(PageShown{log_.digesting() ? page_digest(page) : 0});
}

void RecordingScreen::refresh_pixels(const Page& page) {
    ++pixel_refreshes_;
    if (log_.recording()) log_.record(PixelsShown{log_.digesting() ? page_digest(page) : 0});
}

void RecordingScreen::handle_events_until(Deadline deadline, KeyboardBuffer* keys) {
    if (log_.recording() && waits_.size() < WAITS_KEPT) {
        waits_.push_back({clock_.now(), deadline, keys != nullptr});
    }
    for (const KeyString& key : typed_) {
        if (keys == nullptr || !keys->push(key)) ++keys_dropped_;
    }
    typed_.clear();
    if (display_lost_) {
        // Reset before the throw so that the loss happens once; a pending end waits for the next
        // call.
        display_lost_ = false;
        throw IllegalFunctionCall("in the screen: the display went away");
    }
    if (end_) {
        const ProgramEnded end = *end_;
        end_.reset();
        throw end;
    }
    clock_.sleep_until(deadline);
}

}  // namespace memory
