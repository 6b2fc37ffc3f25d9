/*
 * Reads the steady clock and sleeps through the page until a deadline.
 */
#include "platform/browser/browser_clock.h"

#include "platform/browser/page.h"

namespace browser {

Clock::time_point BrowserClock::now() const {
    return std::chrono::steady_clock::now();
}

void BrowserClock::sleep_until(time_point deadline) {
    const auto milliseconds =
        std::chrono::round<std::chrono::milliseconds>(deadline - now()).count();
    // A past deadline counts negative, which the cast would wrap into a huge sleep.
    if (milliseconds > 0) page::sleep_ms(static_cast<unsigned>(milliseconds));
}

}  // namespace browser
