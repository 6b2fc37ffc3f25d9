#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/core/clock.h"
#include "platform/core/display_device.h"
#include "platform/core/picture.h"
#include "platform/core/picture_cache.h"
#include "platform/core/screen.h"

namespace browser {

// The visual page on the tab's canvas, shown in the browser's animation
// frames (on its own frames): the presenter waits for frames, each after
// the one before, until one is at or after the change's 60 Hz moment, and
// the change is drawn in it, so that none is skipped, each is shown for
// whole frames, the speed is the PC's at any rate of the browser's frames,
// and the wait falls before the frame's first look at the keyboard. A
// hidden tab has no frames: the program then sleeps in the wait for one.
// Each picture is enlarged once into a canvas of its own (a slot of the
// PictureCache); showing it again only shows that canvas.
//
// Keys reach the keyboard buffer through BrowserKeys as the browser delivers
// them, which it does whenever the program waits: for a frame, an idle
// batch, or a key.
//
// While the pictures are still black, a line over the page names the
// controls; it goes at the first picture with anything lit, if it has not
// faded by then.
class CanvasDevice final : public DisplayDevice {
  public:
    // Null when the browser gives the canvas no 2D context.
    static std::unique_ptr<CanvasDevice> open();
    ~CanvasDevice() override;

    Clock::duration refresh_period() override;
    Showing stage_page(const Page& page) override;
    Clock::duration await_frame() override;
    void show_staged() override;
    void show_pixels(const Page& page) override;
    // Nothing to handle: the browser delivers keys to BrowserKeys itself.
    void handle_events(Deadline, EventScope, KeyboardBuffer*) override {}
    // Nothing to wait on: the program sleeps on the page's clock, which
    // hands the browser its event loop.
    EventWait wait_for_events(Deadline, Deadline, EventScope) override {
        return EventWait::use_the_clock;
    }

    // Fits the canvas to the viewport again and redraws the last picture.
    void lay_out();

  private:
    CanvasDevice();
    void show(const Page& page);

    // Up to the display's eight pages, within 64 MiB of canvases.
    static constexpr std::int64_t KEPT_CANVAS_BYTES = std::int64_t{64} << 20;
    static constexpr std::size_t MOST_KEPT_PAGES = 8;

    std::array<std::uint32_t, PAGE_PIXELS> pixels_{};
    PictureCache kept_{KEPT_CANVAS_BYTES, MOST_KEPT_PAGES};
    Page last_{};
    bool controls_shown_ = false;
};

// The tab's canvas, paced on `clock`; null when the browser gives it no 2D
// context.
std::unique_ptr<Screen> open_canvas(Clock& clock);

// The device the page shows now, for the viewport's resize events; null
// while there is none.
CanvasDevice* open_canvas_device();

}  // namespace browser
