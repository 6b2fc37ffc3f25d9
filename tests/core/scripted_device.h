#pragma once

// A display device on the virtual clock whose every answer a test sets, and
// which notes every call the presenter makes of it.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/display_device.h"
#include "platform/core/illegal_function_call.h"
#include "platform/core/program_ended.h"
#include "platform/core/virtual_clock.h"

class ScriptedDevice final : public DisplayDevice {
  public:
    explicit ScriptedDevice(VirtualClock& clock) : clock_(clock) {}
    ScriptedDevice(const ScriptedDevice&) = delete;
    ScriptedDevice& operator=(const ScriptedDevice&) = delete;

    // The calls that may find the display gone.
    enum class Call { stage, show, pixels, handle_no_input, handle_all };

    // What stage_page answers, and how long show_staged takes (the wait
    // for a refresh, or a wake-up later than the presenter's sleep).
    Showing showing = Showing::on_the_beat;
    Clock::duration show_takes{};
    Clock::duration period = std::chrono::microseconds(16667);
    // What wait_for_events answers, and how far it moves the clock towards
    // its deadline before (an event that woke it), when it looks.
    EventWait wait_answer = EventWait::use_the_clock;
    Clock::duration woken_after = Clock::duration::max();
    // A vertical sync: when set, show_staged returns at the display's next
    // refresh after `show_takes`, on a grid this far apart from the first
    // show (which returns at once).
    Clock::duration vsync_period{};
    // A device with frames of its own: they come this far apart, the first
    // at the first await_frame, and each is awaited `frame_age` into it;
    // the next is at least `next_frame_held_up` away (a stall).
    Clock::duration frame_period = std::chrono::microseconds(16667);
    Clock::duration frame_age{};
    Clock::duration next_frame_held_up{};
    // Keys typed at these moments, in order: each reaches the keyboard
    // buffer at the first handling of all events at or after its moment.
    std::vector<std::pair<Deadline, KeyString>> typed;
    // The display goes at the first of these calls: from then on every call
    // throws the loss, as a device finding it again each time would, and
    // every wait says it is gone.
    std::optional<Call> display_lost_in;
    // Thrown by the next handling of events (a close, a signal).
    std::optional<ProgramEnded> end_at_next_events;

    struct EventCall {
        Deadline at;
        EventScope scope;
        bool keys_given;
    };
    int staged = 0;
    int frames_awaited = 0;
    std::vector<Deadline> shown;         // when each show_staged returned
    std::vector<Deadline> pixels_shown;  // when each show_pixels came
    std::vector<EventCall> handled;      // each handle_events
    std::vector<EventCall> waited;       // each wait_for_events, at its start
    // Each page_stayed, kept beyond the device, which the presenter ends.
    std::shared_ptr<std::vector<long>> stays = std::make_shared<std::vector<long>>();
    std::vector<std::size_t> stays_at_show;  // how many were told at each show_staged
    std::vector<int> awaited_at_show;        // frames awaited by each show_staged
    int refresh_waits_stopped = 0;
    int messages_prepared = 0;
    // Each finish, with how many stays were told by then; what it throws:
    // the place of a display found gone then, or another failure.
    std::shared_ptr<std::vector<std::size_t>> finished =
        std::make_shared<std::vector<std::size_t>>();
    std::optional<std::string> display_gone_at_finish;
    std::optional<std::string> finish_fails;

    Clock::duration refresh_period() override { return period; }
    Showing stage_page(const Page&) override {
        look_at_the_display(Call::stage);
        ++staged;
        return showing;
    }
    void show_staged() override {
        look_at_the_display(Call::show);
        stays_at_show.push_back(stays->size());
        awaited_at_show.push_back(frames_awaited);
        if (vsync_period > Clock::duration::zero()) {
            if (first_show_) clock_.advance(show_takes);
            const Deadline now = clock_.now();
            if (!first_show_) first_show_ = now;
            if (now > *first_show_) {
                const auto refreshes = (now - *first_show_ - Clock::duration(1)) / vsync_period + 1;
                clock_.sleep_until(*first_show_ + refreshes * vsync_period);
            }
        } else {
            clock_.advance(show_takes);
        }
        shown.push_back(clock_.now());
    }
    Clock::duration await_frame() override {
        ++frames_awaited;
        if (!first_frame_) {
            first_frame_ = clock_.now();
            return Clock::duration::zero();
        }
        clock_.advance(next_frame_held_up);
        next_frame_held_up = {};
        // The next frame still to come, past those that went by meanwhile.
        do {
            ++frame_index_;
        } while (frame_moment(frame_index_) + frame_age <= clock_.now());
        clock_.sleep_until(frame_moment(frame_index_) + frame_age);
        return frame_age;
    }
    // How far each frame comes from its place on the grid, frame after
    // frame, over and over (a browser's frames, early and late).
    std::vector<Clock::duration> frame_jitter;
    void stop_waiting_for_the_refresh() override {
        ++refresh_waits_stopped;
        showing = Showing::on_the_beat;
    }
    void page_stayed(long refreshes) override { stays->push_back(refreshes); }
    void show_pixels(const Page&) override {
        look_at_the_display(Call::pixels);
        pixels_shown.push_back(clock_.now());
    }
    void handle_events(Deadline now, EventScope scope, KeyboardBuffer* keys) override {
        handled.push_back({now, scope, keys != nullptr});
        if (end_at_next_events) {
            const ProgramEnded end = *end_at_next_events;
            end_at_next_events.reset();
            throw end;
        }
        look_at_the_display(scope == EventScope::all ? Call::handle_all : Call::handle_no_input);
        if (scope == EventScope::no_input) return;
        for (; next_typed_ < typed.size() && typed[next_typed_].first <= now; ++next_typed_) {
            if (keys != nullptr) keys->push(typed[next_typed_].second);
        }
    }
    EventWait wait_for_events(Deadline now, Deadline until, EventScope scope) override {
        waited.push_back({now, scope, false});
        if (display_lost_) return EventWait::display_gone;
        if (wait_answer == EventWait::looked) {
            clock_.sleep_until(until - now > woken_after ? now + woken_after : until);
        }
        return wait_answer;
    }
    void prepare_for_message() override { ++messages_prepared; }
    void finish() override {
        finished->push_back(stays->size());
        if (display_gone_at_finish) throw IllegalFunctionCall(*display_gone_at_finish);
        if (finish_fails) throw std::runtime_error(*finish_fails);
    }

  private:
    Deadline frame_moment(std::int64_t index) const {
        const Clock::duration off =
            frame_jitter.empty()
                ? Clock::duration::zero()
                : frame_jitter[static_cast<std::size_t>(index) % frame_jitter.size()];
        return *first_frame_ + index * frame_period + off;
    }
    void look_at_the_display(Call call) {
        if (display_lost_in == call) display_lost_ = true;
        if (display_lost_) throw IllegalFunctionCall("in the scripted screen: it went away");
    }

    VirtualClock& clock_;
    std::optional<Deadline> first_frame_;
    std::int64_t frame_index_ = 0;
    std::optional<Deadline> first_show_;
    std::size_t next_typed_ = 0;
    bool display_lost_ = false;
};
