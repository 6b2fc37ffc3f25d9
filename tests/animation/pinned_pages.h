#pragma once

#include <cstdint>

#include "app/self_test/pinned_pages.h"

// Every value the drawing stores, in order, as a build whose Extended traces
// its stores sees them (tests/animation/drawing_values.cpp): how many, and
// the digest of their bits.
struct PinnedStoredValues {
    long count;
    std::uint64_t digest;
};

inline constexpr PinnedStoredValues PINNED_STORED_VALUES{71706, 0xecc9b96d7fd72f9eULL};
