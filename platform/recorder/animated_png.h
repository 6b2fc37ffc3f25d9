#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/picture.h"
#include "platform/core/picture_shape.h"
#include "platform/recorder/pixel_scale.h"

namespace recorder {

// How many times a viewer plays the animation.
enum class Plays {
    once,      // and then keeps its last picture
    for_ever,  // a loop
};

// An animated PNG of pages as a 60 Hz display shows them, built in memory:
// the 16 colours of the EGA palette, 4 bits a pixel, each page at `scale`.
//
// Each frame holds the changed rectangle only (the first, the whole
// picture), drawn over what the frames before it left: the pictures a viewer
// composes are the pages, exactly. Each lasts its refreshes (a delay in
// sixtieths of a second). A page equal to the one before it adds its
// refreshes to that frame; a frame longer than one delay can say goes on in
// frames that change nothing.
class AnimatedPng {
  public:
    static constexpr std::uint16_t REFRESHES_PER_SECOND = 60;
    // The longest delay of one frame, in refreshes.
    static constexpr std::uint32_t LONGEST_DELAY = 0xFFFF;

    AnimatedPng(PixelScale scale, Plays plays);

    // `page` follows the pages added before it, for `refreshes` (at least 1).
    void add(const Page& page, std::uint32_t refreshes);
    // Whether a page was added.
    bool has_frames() const { return frame_count_ > 0 || pending_.has_value(); }

    // The whole file of the pages added so far. Throws std::logic_error when
    // no page was added.
    std::vector<std::uint8_t> file();

  private:
    struct Pending {
        Page page;
        std::uint64_t refreshes;
    };

    void write_pending();
    void write_unchanged_frame(std::uint32_t delay);
    // `area` in page pixels, at the file's scale or another.
    void write_frame_control(PixelRect area, std::uint32_t delay);
    void write_frame_control(PixelRect area, std::uint32_t delay, PixelScale scale);
    void write_frame_data(const std::vector<std::uint8_t>& data);

    PixelScale scale_;
    Plays plays_;
    // The page of the last frame written: what the next one is drawn over.
    std::optional<Page> shown_;
    // The page added last, whose duration may still grow.
    std::optional<Pending> pending_;
    std::vector<std::uint8_t> frames_;
    std::uint32_t frame_count_ = 0;
    std::uint32_t sequence_ = 0;
};

}  // namespace recorder
