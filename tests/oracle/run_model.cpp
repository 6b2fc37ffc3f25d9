#include "tests/oracle/run_model.h"

#include <cmath>
#include <deque>
#include <optional>

#include "tests/support/drawing_facts.h"

const char* name_of(RunEnd::Why why) {
    switch (why) {
        case RunEnd::Why::esc:
            return "Esc";
        case RunEnd::Why::enter:
            return "Enter";
        case RunEnd::Why::end_of_input:
            return "end of input";
        case RunEnd::Why::stopped:
            return "stopped";
    }
    return "?";
}

namespace {

constexpr std::size_t BUFFER_SIZE = 15;
constexpr double START_DELAY = 23;
constexpr int PAGES = 6;

const KeyString ENTER = KeyString::ordinary(13);
const KeyString ESC = KeyString::ordinary(27);

// The keyboard as the polls see it: keys typed wait, fifteen at most, and
// each poll takes the oldest.
class Keyboard {
  public:
    explicit Keyboard(const KeyScript& script) : script_(script) {}

    // The key of the next poll; nothing when the run ends (or stops) there.
    std::optional<KeyString> poll(RunEnd& end) {
        if (polls_ == script_.poll_limit) {
            end.why = RunEnd::Why::stopped;
            end.ending_poll = polls_;
            return std::nullopt;
        }
        ++polls_;
        if (script_.input_ends_at == polls_) {
            end.why = RunEnd::Why::end_of_input;
            end.ending_poll = polls_;
            return std::nullopt;
        }
        while (next_ < script_.arrivals.size() && script_.arrivals[next_].poll <= polls_) {
            if (waiting_.size() < BUFFER_SIZE) waiting_.push_back(script_.arrivals[next_].key);
            ++next_;
        }
        if (waiting_.empty()) return KeyString{};
        const KeyString key = waiting_.front();
        waiting_.pop_front();
        return key;
    }
    long polls() const { return polls_; }

  private:
    const KeyScript& script_;
    std::deque<KeyString> waiting_;
    std::size_t next_ = 0;
    long polls_ = 0;
};

bool is_arrow(const KeyString& key, std::uint8_t scan_code) {
    return key.size() == 2 && key[1] == scan_code;
}

}  // namespace

RunEnd predict_run(const KeyScript& script) {
    RunEnd end;
    Keyboard keyboard(script);

    // The drawing: one poll per cross-section; Enter skips the rest.
    for (long cross_section = 1; cross_section <= DRAWING_POLLS; ++cross_section) {
        const auto key = keyboard.poll(end);
        if (!key) return end;
        if (*key == ENTER) break;
    }

    // Playback: every frame shows the next page, then polls for the arrows
    // and Esc, counts down, and polls for Enter.
    double delay = START_DELAY;
    int page = 1;
    for (;;) {
        end.pages_shown.push_back(page);
        const auto first = keyboard.poll(end);
        if (!first) return end;
        if (is_arrow(*first, 'K')) delay *= 2;
        if (is_arrow(*first, 'M')) delay /= 2;
        if (*first == ESC) {
            end.why = RunEnd::Why::esc;
            end.ending_poll = keyboard.polls();
            return end;
        }
        if (delay < 1) delay = 1;
        end.idle_steps.push_back(static_cast<std::int64_t>(std::ceil(delay)));
        page = page % PAGES + 1;
        const auto second = keyboard.poll(end);
        if (!second) return end;
        if (*second == ENTER) {
            end.why = RunEnd::Why::enter;
            end.ending_poll = keyboard.polls();
            return end;
        }
    }
}
