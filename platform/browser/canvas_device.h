#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/display_device.h"
#include "platform/core/page_enlargement.h"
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
// Each picture is finished once at the size it is shown at, pixel for pixel
// (the core's PageEnlargement), into a canvas of its own (a slot of the
// PictureCache); showing it again only shows that canvas. A page that comes
// back changed (the drawing adds a cross-section to a page each sixth page
// step) is finished again only where it changed, over what its slot held: a
// slot's canvas starts black, as a page of colour 0.
//
// Keys reach the keyboard buffer through BrowserKeys as the browser delivers
// them, which it does whenever the program waits: for a frame, an idle
// batch, or a key.
//
// While the pictures are still black, a line over the page names the
// controls; it goes at the first picture with anything lit, if a touch has
// not hidden it before. While the device is open the screen is kept awake.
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

    // Playback's six pages, which the drawing also shows in turn, so that the
    // slot a page step finds unused for longest holds the page it shows, as
    // it was six steps before. Their canvases within 160 MiB: a 4K screen's
    // picture, 2880x2160, still has six.
    static constexpr std::size_t KEPT_PAGES = 6;
    static constexpr std::int64_t KEPT_CANVAS_BYTES = std::int64_t{160} << 20;
    static constexpr std::int64_t MOST_CANVAS_PIXELS = KEPT_CANVAS_BYTES / 4 / KEPT_PAGES;

    PageEnlargement enlargement_{1, 1};
    // A whole picture at the canvases' size, of which each drawing puts the
    // part it finished.
    std::vector<std::uint32_t> pixels_;
    PictureCache kept_{KEPT_CANVAS_BYTES, KEPT_PAGES};
    // The page each slot's canvas shows.
    std::vector<Page> drawn_;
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
