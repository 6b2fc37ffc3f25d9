#pragma once

#include <chrono>
#include <ctime>

// The host's time: when idle steps are due and until when a screen handles
// its events. Tests give the host a clock of their own.
class Clock {
  public:
    using time_point = std::chrono::steady_clock::time_point;
    using duration = std::chrono::steady_clock::duration;

    virtual ~Clock() = default;
    virtual time_point now() const = 0;
    // Returns at `deadline` or later; at once when it has passed.
    virtual void sleep_until(time_point deadline) = 0;
};

using Deadline = Clock::time_point;

// A span as ppoll and nanosleep take it; nothing below zero.
timespec timespec_of(Clock::duration span);

// The machine's monotonic clock, sleeping for real.
class SystemClock final : public Clock {
  public:
    time_point now() const override;
    void sleep_until(time_point deadline) override;
};
