/*
 * Reads and sleeps on the steady clock, and splits spans into whole seconds and nanoseconds.
 */
#include "platform/core/clock.h"

#include <algorithm>
#include <thread>

Clock::time_point SystemClock::now() const {
    return std::chrono::steady_clock::now();
}

void SystemClock::sleep_until(time_point deadline) {
    std::this_thread::sleep_until(deadline);
}

timespec timespec_of(Clock::duration span) {
    using std::chrono::nanoseconds;
    // 2.5 s gives 2 and 500,000,000; a span below zero gives 0 and 0.
    const auto left = std::max(std::chrono::duration_cast<nanoseconds>(span), nanoseconds::zero());
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    return {static_cast<time_t>(seconds.count()), static_cast<long>((left - seconds).count())};
}
