#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/picture.h"

namespace self_test {

// What a run in memory showed: the pages 1 to 6 once the drawing is done, and
// the page each frame of the playback cycle after it showed (the digest of
// the visual page it made).
struct Outcome {
    std::vector<Page> pages;                   // pages 1 to 6
    std::vector<std::uint64_t> frame_digests;  // one per frame, in order
    long drawing_polls = 0;                    // the key polls before playback
};

// The program itself, on the in-memory display through the one host, without
// keys: the whole drawing, then one cycle of the six frames of playback.
Outcome run_in_memory();

struct Verdict {
    bool passed = false;
    std::string line;  // what --self-test prints, without a newline
};

// The outcome held against the pinned pages: each page as pinned, in order
// from page 1, then the frames showing the six pages in turn. The line names
// the first that differs.
Verdict judge(const Outcome& outcome);

}  // namespace self_test
