#include "platform/browser/canvas_device.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>

#include "platform/browser/canvas_layout.h"
#include "platform/browser/page.h"
#include "platform/core/frame_pacer.h"
#include "platform/core/presenter.h"

namespace browser {

namespace {

CanvasDevice* current = nullptr;

}  // namespace

CanvasDevice* open_canvas_device() {
    return current;
}

std::unique_ptr<CanvasDevice> CanvasDevice::open() {
    if (!page::open_canvas()) return nullptr;
    return std::unique_ptr<CanvasDevice>(new CanvasDevice());
}

std::unique_ptr<Screen> open_canvas(Clock& clock) {
    auto device = CanvasDevice::open();
    if (!device) return nullptr;
    return present_on(std::move(device), clock);
}

CanvasDevice::CanvasDevice() {
    current = this;
    page::show_text("");
    lay_out();
    page::show_canvas(true);
    page::show_controls();
    controls_shown_ = true;
    // Nobody touches the screen while watching.
    page::keep_screen_awake(true);
}

CanvasDevice::~CanvasDevice() {
    current = nullptr;
    page::keep_screen_awake(false);
    page::hide_controls();
    page::show_canvas(false);
}

void CanvasDevice::lay_out() {
    const CanvasLayout layout = fit_canvas(page::viewport(), MOST_CANVAS_PIXELS);
    if (layout.canvas_width != enlargement_.width() ||
        layout.canvas_height != enlargement_.height()) {
        enlargement_ = PageEnlargement(layout.canvas_width, layout.canvas_height);
        pixels_.assign(enlargement_.pixel_count(), 0);
    }
    // Canvases given their size, even the one they had, have lost their
    // pictures: the cache starts again.
    kept_ = PictureCache(KEPT_CANVAS_BYTES, KEPT_PAGES);
    kept_.resize(layout.canvas_width, layout.canvas_height);
    // A canvas is made opaque black: a page of colour 0.
    drawn_.assign(kept_.slots(), Page{});
    page::apply_layout(layout, kept_.slots());
    show(last_);
}

void CanvasDevice::show(const Page& page) {
    if (&page != &last_) last_ = page;
    const PictureCache::Place place = kept_.place(page);
    if (place.needs_drawing) {
        // A picture shown again was looked at when it was drawn.
        if (controls_shown_ &&
            std::any_of(page.begin(), page.end(), [](auto pixel) { return pixel != 0; })) {
            page::hide_controls();
            controls_shown_ = false;
        }
        Page& drawn = drawn_[place.slot];
        const PixelRect part = enlargement_.reach(changed_part(drawn, page));
        enlargement_.enlarge_part(page, part, ByteOrder::rgba_bytes, pixels_);
        page::draw(place.slot, pixels_.data(), enlargement_.width(), enlargement_.height(), part);
        drawn = page;
    } else {
        page::show_slot(place.slot);
    }
}

Clock::duration CanvasDevice::refresh_period() {
    // Until the presenter knows it from the frames' moments.
    return refresh_period_of(0);
}

Showing CanvasDevice::stage_page(const Page& page) {
    // Kept as the page a new layout draws, and shown from there.
    last_ = page;
    return Showing::on_its_own_frame;
}

Clock::duration CanvasDevice::await_frame() {
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double, std::milli>(page::await_next_frame()));
}

void CanvasDevice::show_staged() {
    // Swipes' keys, struck during the page change as keys typed then are.
    page::page_changing();
    show(last_);
    page::count_page_change();
}

void CanvasDevice::show_pixels(const Page& page) {
    show(page);
}

}  // namespace browser

// The page calls this when the viewport changes size or pixel ratio.
extern "C" EMSCRIPTEN_KEEPALIVE void spindles_lay_out() {
    if (browser::CanvasDevice* device = browser::open_canvas_device()) device->lay_out();
}
