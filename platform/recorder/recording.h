#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <stdexcept>

#include "platform/core/picture.h"
#include "platform/recorder/animated_png.h"
#include "platform/recorder/byte_sink.h"
#include "platform/recorder/pixel_scale.h"

namespace recorder {

// What a recording holds, as the command line chose it.
struct RecordingChoice {
    // The run's first 45 seconds: the whole drawing (41.2 s) and some
    // playback.
    static constexpr long DEFAULT_LENGTH = 45 * 60;

    PixelScale scale = FOUR_BY_THREE;
    // The most refreshes recorded; the run ends there.
    long length = DEFAULT_LENGTH;
    // Only the cycle of pages the run ends on, played for ever.
    bool loop = false;
    // How many pages that cycle shows.
    int cycle_pages = 6;
};

// The run did not end on a cycle to loop.
struct NoCycle : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The pages of a run as a 60 Hz display showed them, each with its stay, made
// into an animated PNG: all of them up to the length (the last one cut
// there), or the loop.
//
// The loop is the last cycle of pages whose pages and stays the cycle before
// it showed too: playback at one speed. The last page of the run is never in
// it, as its stay may have been cut short by the run's end.
class Recording {
  public:
    Recording(const RecordingChoice& choice, ByteSink& out);

    // A page goes on screen.
    void page_shown(const Page& page);
    // The page on screen went, having stayed `refreshes` (at least 1).
    void page_stayed(long refreshes);
    // The refreshes recorded reached the length: the run need go no
    // further.
    bool has_its_length() const { return recorded_ >= choice_.length; }

    // Writes the rest of the file. For a loop, throws NoCycle when the run
    // did not end on one.
    void finish();

  private:
    struct Stay {
        Page page;
        long refreshes;
    };

    RecordingChoice choice_;
    ByteSink& out_;
    std::optional<AnimatedPng> png_;  // all of it, as it goes
    std::optional<Page> on_screen_;
    long recorded_ = 0;
    // For a loop: the last two cycles and the last page.
    std::deque<Stay> latest_;
};

}  // namespace recorder
