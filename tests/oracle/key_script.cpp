#include "tests/oracle/key_script.h"

#include <algorithm>
#include <sstream>

#include "tests/support/drawing_facts.h"

namespace {

// splitmix64: a small generator whose numbers are the same everywhere, unlike
// the standard library's distributions.
class Random {
  public:
    explicit Random(std::uint64_t number) : state_(number) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // A whole number from `low` to `high`, both included.
    long between(long low, long high) {
        return low + static_cast<long>(next() % static_cast<std::uint64_t>(high - low + 1));
    }
    bool one_in(long n) { return between(1, n) == 1; }

  private:
    std::uint64_t state_;
};

const std::uint8_t OTHER_EXTENDED[] = {keys::SCAN_UP,     keys::SCAN_DOWN,   keys::SCAN_HOME,
                                       keys::SCAN_END,    keys::function(1), keys::function(12),
                                       keys::SCAN_INSERT, keys::SCAN_DELETE, 0};

// Keys by kind: 0 a character, 1 Enter, 2 Esc, 3 Left, 4 Right, 5 another
// extended key, 6 the letters K and M.
KeyString key_of_kind(int kind, std::uint8_t value) {
    switch (kind) {
        case 0:
            return KeyString::ordinary(value);
        case 1:
            return KeyString::ordinary(keys::ENTER);
        case 2:
            return KeyString::ordinary(keys::ESC);
        case 3:
            return KeyString::extended(keys::SCAN_LEFT);
        case 4:
            return KeyString::extended(keys::SCAN_RIGHT);
        case 5:
            return KeyString::extended(OTHER_EXTENDED[value % std::size(OTHER_EXTENDED)]);
        default:
            return KeyString::ordinary(value % 2 == 0 ? 'K' : 'M');
    }
}

// Left arrows beyond this many more than the Right arrows are left out, so
// that no run counts down for hours.
constexpr int MOST_DOUBLINGS = 8;

void sort_by_poll(KeyScript& script) {
    std::stable_sort(script.arrivals.begin(), script.arrivals.end(),
                     [](const auto& a, const auto& b) { return a.poll < b.poll; });
}

void add_key(KeyScript& script, long poll, KeyString key, int& doublings) {
    if (key == KeyString::extended(keys::SCAN_LEFT)) {
        if (doublings >= MOST_DOUBLINGS) return;
        ++doublings;
    }
    if (key == KeyString::extended(keys::SCAN_RIGHT)) --doublings;
    script.arrivals.push_back({poll, key});
}

}  // namespace

std::string KeyScript::describe() const {
    std::ostringstream out;
    out << "poll limit " << poll_limit;
    if (input_ends_at) out << ", input ends at poll " << *input_ends_at;
    out << ", keys:";
    for (const Arrival& arrival : arrivals) {
        out << " " << arrival.poll << ":";
        if (arrival.key.size() == 2) out << "0+";
        out << static_cast<int>(arrival.key[arrival.key.size() - 1]);
    }
    return out.str();
}

KeyScript random_key_script(std::uint64_t number) {
    Random random(number);
    KeyScript script;
    int doublings = 0;

    // Where Enter ends the drawing, if it does.
    std::optional<long> enter_poll;
    switch (random.between(0, 7)) {
        case 0:
            enter_poll = 1;  // waiting before the drawing begins
            break;
        case 1:
            enter_poll = random.between(1, 40);
            break;
        case 2:
            enter_poll = random.between(1, DRAWING_POLLS);
            break;
        case 3: {
            // At the seams between spindles, and the last cross-section.
            const long seams[] = {CROSS_SECTIONS_600, 2 * CROSS_SECTIONS_600,
                                  3 * CROSS_SECTIONS_600, DRAWING_POLLS};
            enter_poll = seams[random.between(0, 3)] + random.between(-1, 1);
            enter_poll = std::min(*enter_poll, DRAWING_POLLS);
            break;
        }
        case 4:
            break;  // the whole drawing
        default:
            enter_poll = random.between(1, 300);
            break;
    }
    if (enter_poll) script.arrivals.push_back({*enter_poll, KeyString::ordinary(keys::ENTER)});
    const long playback_start = enter_poll.value_or(DRAWING_POLLS);
    const long frames = random.between(0, 120);
    const long last_poll = playback_start + 2 * frames + 1;

    const long key_count = random.between(0, 60);
    for (long k = 0; k < key_count; ++k) {
        const long choice = random.between(0, 99);
        const int kind = choice < 30   ? 0
                         : choice < 38 ? 1
                         : choice < 46 ? 2
                         : choice < 61 ? 3
                         : choice < 76 ? 4
                         : choice < 90 ? 5
                                       : 6;
        add_key(script, random.between(1, last_poll),
                key_of_kind(kind, static_cast<std::uint8_t>(random.next())), doublings);
    }
    if (random.one_in(4)) {
        // A burst beyond what the keyboard buffer holds.
        const long poll = random.between(1, last_poll);
        const long burst = random.between(10, 30);
        for (long k = 0; k < burst; ++k) {
            add_key(script, poll,
                    key_of_kind(static_cast<int>(random.between(0, 6)),
                                static_cast<std::uint8_t>(random.next())),
                    doublings);
        }
    }
    if (random.one_in(4)) script.input_ends_at = random.between(1, last_poll + 10);
    script.poll_limit = last_poll + 1;
    sort_by_poll(script);
    return script;
}

KeyScript key_script_from_bytes(std::span<const std::uint8_t> bytes) {
    KeyScript script;
    int doublings = 0;
    std::size_t at = 0;
    const auto next = [&]() -> std::uint8_t { return at < bytes.size() ? bytes[at++] : 0; };
    // Where Enter ends the drawing: beyond the drawing, it does not.
    const long enter_poll = (long{next()} << 8 | next()) % (DRAWING_POLLS + 200) + 1;
    if (enter_poll <= DRAWING_POLLS) {
        script.arrivals.push_back({enter_poll, KeyString::ordinary(keys::ENTER)});
    }
    long poll = std::min(enter_poll, DRAWING_POLLS);
    // Then records of three bytes: polls to move on (0: the same poll, for
    // bursts), the kind of key, and its value; kind 7 ends the input.
    constexpr long MOST_POLLS = 20000;
    while (at + 3 <= bytes.size() && poll < MOST_POLLS) {
        poll += next();
        const int kind = next() % 8;
        const std::uint8_t value = next();
        if (kind == 7) {
            if (!script.input_ends_at) script.input_ends_at = std::max(poll, 1L);
            continue;
        }
        add_key(script, std::max(poll, 1L), key_of_kind(kind, value), doublings);
    }
    script.poll_limit = std::min(poll, MOST_POLLS) + 40;
    sort_by_poll(script);
    return script;
}
