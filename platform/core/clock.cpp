#include "platform/core/clock.h"

#include <thread>

Clock::time_point SystemClock::now() const {
    return std::chrono::steady_clock::now();
}

void SystemClock::sleep_until(time_point deadline) {
    std::this_thread::sleep_until(deadline);
}
