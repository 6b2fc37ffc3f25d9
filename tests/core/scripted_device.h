#pragma once

// A display device on the fake clock whose every answer a test sets, and
// which notes every call the presenter makes of it.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/display_device.h"
#include "platform/core/illegal_function_call.h"
#include "platform/memory/fake_clock.h"

class ScriptedDevice final : public DisplayDevice {
  public:
    explicit ScriptedDevice(memory::FakeClock& clock) : clock_(clock) {}
    ~ScriptedDevice() override {
        if (ending != nullptr) ending->destroyed = true;
    }
    ScriptedDevice(const ScriptedDevice&) = delete;
    ScriptedDevice& operator=(const ScriptedDevice&) = delete;

    // What stage_page answers, and how long show_staged takes (the wait
    // for a refresh, or a wake-up later than the presenter's sleep).
    Showing showing = Showing::on_the_beat;
    Clock::duration show_takes{};
    Clock::duration period = std::chrono::microseconds(16667);
    // What wait_for_events answers, and how far it moves the clock towards
    // its deadline before (an event that woke it), when it looks.
    EventWait wait_answer = EventWait::use_the_clock;
    Clock::duration woken_after = Clock::duration::max();
    // Keys typed at these moments, in order: each reaches the keyboard
    // buffer at the first handling of all events at or after its moment.
    std::vector<std::pair<Deadline, KeyString>> typed;

    struct EventCall {
        Deadline at;
        EventScope scope;
        bool keys_given;
    };
    std::vector<Deadline> shown;         // when each show_staged returned
    std::vector<Deadline> pixels_shown;  // when each show_pixels came
    std::vector<EventCall> handled;      // each handle_events
    std::vector<EventCall> waited;       // each wait_for_events, at its start
    int refresh_waits_stopped = 0;
    int messages_prepared = 0;
    // The place close_at_normal_end raises, where the display is to be found
    // gone at the end.
    std::optional<std::string> gone_at_close;
    // How the device ended, where a test can read it once the device is gone.
    struct Ending {
        int normal_closes = 0;
        bool destroyed = false;
    };
    Ending* ending = nullptr;

    Clock::duration refresh_period() override { return period; }
    Showing stage_page(const Page&) override { return showing; }
    void show_staged() override {
        clock_.advance(show_takes);
        shown.push_back(clock_.now());
    }
    void stop_waiting_for_the_refresh() override {
        ++refresh_waits_stopped;
        showing = Showing::on_the_beat;
    }
    void show_pixels(const Page&) override { pixels_shown.push_back(clock_.now()); }
    void handle_events(Deadline now, EventScope scope, KeyboardBuffer* keys) override {
        handled.push_back({now, scope, keys != nullptr});
        if (scope == EventScope::no_input) return;
        for (; next_typed_ < typed.size() && typed[next_typed_].first <= now; ++next_typed_) {
            if (keys != nullptr) keys->push(typed[next_typed_].second);
        }
    }
    EventWait wait_for_events(Deadline now, Deadline until, EventScope scope) override {
        waited.push_back({now, scope, false});
        if (wait_answer == EventWait::looked) {
            clock_.sleep_until(until - now > woken_after ? now + woken_after : until);
        }
        return wait_answer;
    }
    void prepare_for_message() override { ++messages_prepared; }
    void close_at_normal_end() override {
        if (ending != nullptr) ++ending->normal_closes;
        if (gone_at_close) throw IllegalFunctionCall(*gone_at_close);
    }

  private:
    memory::FakeClock& clock_;
    std::size_t next_typed_ = 0;
};
