#include "platform/browser/canvas_screen.h"

#include <emscripten.h>

#include <algorithm>

#include "platform/browser/canvas_layout.h"
#include "platform/browser/page.h"
#include "platform/core/pixel_packing.h"

namespace browser {

namespace {

CanvasScreen* current = nullptr;

}  // namespace

CanvasScreen* open_canvas_screen() {
    return current;
}

std::unique_ptr<Screen> CanvasScreen::open() {
    if (!page::open_canvas()) return nullptr;
    return std::unique_ptr<Screen>(new CanvasScreen());
}

CanvasScreen::CanvasScreen() {
    current = this;
    page::show_text("");
    lay_out();
    page::show_canvas(true);
    page::show_controls();
    controls_shown_ = true;
}

CanvasScreen::~CanvasScreen() {
    current = nullptr;
    page::hide_controls();
    page::show_canvas(false);
}

void CanvasScreen::lay_out() {
    const page::Viewport viewport = page::viewport();
    const CanvasLayout layout =
        fit_canvas(viewport.css_width, viewport.css_height, viewport.device_pixel_ratio);
    // Canvases given their size, even the one they had, have lost their
    // pictures: the cache starts again.
    kept_ = PictureCache(KEPT_CANVAS_BYTES, MOST_KEPT_PAGES);
    kept_.resize(layout.canvas_width, layout.canvas_height);
    page::apply_layout(layout, kept_.slots());
    show(last_);
}

void CanvasScreen::show(const Page& page) {
    last_ = page;
    const PictureCache::Place place = kept_.place(page);
    if (place.needs_drawing) {
        // A picture shown again was looked at when it was drawn.
        if (controls_shown_ &&
            std::any_of(page.begin(), page.end(), [](auto pixel) { return pixel != 0; })) {
            page::hide_controls();
            controls_shown_ = false;
        }
        pack_page(page, ByteOrder::rgba_bytes, pixels_);
        page::draw(place.slot, pixels_.data());
    } else {
        page::show_slot(place.slot);
    }
}

void CanvasScreen::present_page(const Page& page) {
    page::await_next_frame();
    // Swipes' keys, struck during the page change as keys typed then are.
    page::page_changing();
    show(page);
    page::count_page_change();
}

void CanvasScreen::refresh_pixels(const Page& page) {
    show(page);
}

void CanvasScreen::handle_events_until(Deadline deadline, KeyboardBuffer*) {
    const auto left = deadline - std::chrono::steady_clock::now();
    const auto milliseconds = std::chrono::round<std::chrono::milliseconds>(left).count();
    if (milliseconds > 0) page::sleep_ms(static_cast<unsigned>(milliseconds));
}

}  // namespace browser

// The page calls this when the viewport changes size or pixel ratio.
extern "C" EMSCRIPTEN_KEEPALIVE void spindles_lay_out() {
    if (browser::CanvasScreen* screen = browser::open_canvas_screen()) screen->lay_out();
}
