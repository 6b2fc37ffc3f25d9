#pragma once

#include <cstdint>

// Pages 1 to 6 after the whole drawing, pinned: their digests
// (memory::page_digest) and how many pixels each has lit.
struct PinnedPage {
    int page;
    std::uint64_t digest;
    int lit_pixels;
};

inline constexpr PinnedPage PINNED_PAGES[] = {
    {1, 0x10474790494a7e89ULL, 1196}, {2, 0x946108d757a83ac4ULL, 1187},
    {3, 0x46c764975c8d51c6ULL, 1173}, {4, 0xb05bc1adbd78385cULL, 1171},
    {5, 0xe5f42216367873fdULL, 1174}, {6, 0xd00787ccd91ffe35ULL, 1176},
};

// Every value the drawing stores, in order, as a build whose Extended traces
// its stores sees them (tests/animation/drawing_values.cpp): how many, and
// the digest of their bits.
struct PinnedStoredValues {
    long count;
    std::uint64_t digest;
};

inline constexpr PinnedStoredValues PINNED_STORED_VALUES{71706, 0xecc9b96d7fd72f9eULL};
