#pragma once

#include <cstddef>
#include <vector>

#include "platform/core/picture.h"

namespace browser {

// The pictures the page keeps enlarged, one canvas each, so that a picture
// shown again (playback cycles through six) is put on screen by showing its
// canvas rather than by enlarging it again. A picture is found only when
// every pixel is the same, so the screen never shows a near miss.
class PictureSlots {
  public:
    // `count` slots, at least one.
    explicit PictureSlots(std::size_t count);

    struct Place {
        std::size_t slot = 0;
        // The slot's canvas holds another picture (or none): draw this one.
        bool needs_drawing = true;
    };
    // The slot that holds `page`, or the one that has gone longest unused,
    // which from now on holds it.
    Place place(const Page& page);

    // The canvases lost their pictures (the layout changed): none holds one.
    void forget_all();

    std::size_t count() const { return slots_.size(); }

  private:
    struct Slot {
        Page page{};
        bool holds = false;
        unsigned long long last_used = 0;
    };
    std::vector<Slot> slots_;
    unsigned long long clock_ = 0;
};

// How many slots a canvas of this size may have: as many as fit a fixed
// memory budget, from one to eight (the display's pages).
std::size_t slots_for_canvas(int canvas_width, int canvas_height);

}  // namespace browser
