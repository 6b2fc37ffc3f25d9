#pragma once

#include <optional>
#include <vector>

#include "platform/core/program_ended.h"
#include "platform/core/screen.h"
#include "platform/memory/event_log.h"
#include "platform/memory/fake_clock.h"

namespace memory {

// A screen in memory: records what it is given to show, and passes time on
// the fake clock while it handles events. A test can make it type keys, or
// end the program at its next events as a closed window or a signal would.
class RecordingScreen final : public Screen {
  public:
    // One call of handle_events_until.
    struct EventWait {
        Deadline from;
        Deadline until;
        bool keys_count;  // keys typed went somewhere
    };

    RecordingScreen(EventLog& log, FakeClock& clock, RecordingScreen** forget_me);
    ~RecordingScreen() override;
    RecordingScreen(const RecordingScreen&) = delete;
    RecordingScreen& operator=(const RecordingScreen&) = delete;

    void present_page(const Page& page) override;
    void refresh_pixels(const Page& page) override;
    void handle_events_until(Deadline deadline, KeyboardBuffer* keys) override;
    void prepare_for_message() override { ++messages_prepared_; }

    // Typed at the next events handled.
    void type_on_screen(KeyString key) { typed_.push_back(key); }
    // The next events handled throw this end.
    void end_at_next_events(ProgramEnded end) { end_ = end; }
    // The next events handled find the display gone.
    void lose_display_at_next_events() { display_lost_ = true; }

    // The first WAITS_KEPT waits, so that a count-down of millions of idle
    // steps does not fill the memory.
    static constexpr std::size_t WAITS_KEPT = 4096;
    const std::vector<EventWait>& waits() const { return waits_; }
    long pages_presented() const { return pages_presented_; }
    long pixel_refreshes() const { return pixel_refreshes_; }
    long keys_dropped() const { return keys_dropped_; }
    long messages_prepared() const { return messages_prepared_; }

  private:
    EventLog& log_;
    FakeClock& clock_;
    RecordingScreen** forget_me_;
    std::vector<EventWait> waits_;
    std::vector<KeyString> typed_;
    std::optional<ProgramEnded> end_;
    bool display_lost_ = false;
    long pages_presented_ = 0;
    long pixel_refreshes_ = 0;
    long keys_dropped_ = 0;
    long messages_prepared_ = 0;
};

}  // namespace memory
