#pragma once

#include <cstdint>

// What the whole drawing comes to on every build, pinned: pages 1 to 6 after
// it, their digests (memory::page_digest) and how many pixels each has lit,
// and the page steps it takes. The unit tests hold the logic to these, and
// `spindles --self-test` holds the program a user built.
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

// One page step, and one key poll, per cross-section of the four spindles.
inline constexpr long PINNED_DRAWING_POLLS = 2472;
