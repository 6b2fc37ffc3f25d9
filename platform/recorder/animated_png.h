#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/picture.h"
#include "platform/core/picture_shape.h"
#include "platform/recorder/byte_sink.h"
#include "platform/recorder/pixel_scale.h"

namespace recorder {

// How many times a viewer plays the animation.
enum class Plays {
    once,      // and then keeps its last picture
    for_ever,  // a loop
};

// An animated PNG of pages as a 60 Hz display shows them, written to a sink
// as it goes: the 16 colours of the EGA palette, 4 bits a pixel, each page at
// `scale`.
//
// Each frame holds the changed rectangle only (the first, the whole
// picture), drawn over what the frames before it left: the pictures a viewer
// composes are the pages, exactly. Each lasts its refreshes (a delay in
// sixtieths of a second). A page equal to the one before it adds its
// refreshes to that frame; a frame longer than one delay can say goes on in
// frames that change nothing. A page's frame is written once the next page
// comes (its time may still grow until then) or at `finish`.
class AnimatedPng {
  public:
    static constexpr std::uint16_t REFRESHES_PER_SECOND = 60;
    // The longest delay of one frame, in refreshes.
    static constexpr std::uint32_t LONGEST_DELAY = 0xFFFF;

    // Writes the head of the file to `out`, which must outlive it.
    AnimatedPng(PixelScale scale, Plays plays, ByteSink& out);

    // `page` follows the pages added before it, for `refreshes` (at least 1).
    void add(const Page& page, std::uint64_t refreshes);
    // Whether a page was added.
    bool has_frames() const { return frame_count_ > 0 || pending_.has_value(); }

    // Writes the last frame and the end of the file, and the count of
    // frames into its head. Throws std::logic_error when no page was added;
    // nothing may be added after it.
    void finish();

  private:
    struct Pending {
        Page page;
        std::uint64_t refreshes;
    };

    void write_pending();
    void write_unchanged_frame(std::uint32_t delay);
    // `area` in page pixels, at `scale`.
    void write_frame_control(PixelRect area, std::uint32_t delay, PixelScale scale);
    void write_frame_data(const std::vector<std::uint8_t>& data);
    void write_chunk(const char* type, const std::vector<std::uint8_t>& data);
    std::vector<std::uint8_t> animation_control() const;

    PixelScale scale_;
    Plays plays_;
    ByteSink& out_;
    // Where the animation control chunk is, for its count of frames.
    std::size_t animation_control_at_ = 0;
    std::size_t written_ = 0;
    // The page of the last frame written: what the next one is drawn over.
    std::optional<Page> shown_;
    // The page added last, whose duration may still grow.
    std::optional<Pending> pending_;
    std::uint32_t frame_count_ = 0;
    std::uint32_t sequence_ = 0;
    bool finished_ = false;
};

}  // namespace recorder
