/*
 * Carries calls from the program's C++ to the page's JavaScript and brings plain numbers back.
 * Each function in browser::page converts its arguments to what the boundary takes (bools to 0 or
 * 1, slots to int, text and pixels as pointers into the program's memory) and calls its EM_JS
 * counterpart, which turns them into JavaScript values. Most calls finish before they return. The
 * waits for a frame, a key or a sleep suspend the program instead, so page events can run before
 * the next C++ line does.
 */
#include "platform/browser/page.h"

#include <emscripten.h>

// The JavaScript half of each call lives in web/spindles_page.js, as the
// SpindlesPage object.

EM_JS(int, spindles_open_canvas, (), { return SpindlesPage.openCanvas() ? 1 : 0; });
EM_JS(void, spindles_show_canvas, (int shown), { SpindlesPage.showCanvas(Boolean(shown)); });
EM_JS(double, spindles_viewport_width, (), { return SpindlesPage.viewportWidth(); });
EM_JS(double, spindles_viewport_height, (), { return SpindlesPage.viewportHeight(); });
EM_JS(double, spindles_device_pixel_ratio, (), { return SpindlesPage.devicePixelRatio(); });
EM_JS(double, spindles_safe_inset, (int side), { return SpindlesPage.safeInset(side); });
EM_JS(void, spindles_apply_layout,
      (int canvas_width, int canvas_height, double x, double y, double width, double height,
       int slots, int unfiltered),
      {
          SpindlesPage.applyLayout(canvas_width, canvas_height, x, y, width, height, slots,
                                   Boolean(unfiltered));
      });
// The pointer arrives as a byte offset into HEAPU8. The view is handed over at each call because
// Emscripten replaces it when the memory grows.
EM_JS(void, spindles_draw,
      (int slot, const void* rgba, int width, int height, int x, int y, int part_width,
       int part_height),
      { SpindlesPage.draw(slot, HEAPU8, rgba, width, height, x, y, part_width, part_height); });
EM_JS(void, spindles_show_slot, (int slot), { SpindlesPage.showSlot(slot); });
EM_JS(int, spindles_drawn_before, (), { return SpindlesPage.drawnBefore ? 1 : 0; });
// The frame's time and performance.now() share one clock: a frame begun at 1000 and resumed at
// 1003.5 gives 3.5. A frame time ahead of the clock gives 0, never a negative age.
EM_ASYNC_JS(double, spindles_await_next_frame, (), {
    const time = await SpindlesPage.nextFrame();
    return Math.max(0, performance.now() - time);
});
EM_JS(void, spindles_count_page_change, (), { SpindlesPage.countPageChange(); });
// UTF8ToString makes a JavaScript string before the call, so the caller's buffer need not outlive
// it.
EM_JS(void, spindles_show_text, (const char* text), { SpindlesPage.showText(UTF8ToString(text)); });
EM_ASYNC_JS(void, spindles_await_key, (int click_counts),
            { await SpindlesPage.nextKey(Boolean(click_counts)); });
EM_JS(void, spindles_press_at_page_change, (const char* key),
      { SpindlesPage.pressAtPageChange(UTF8ToString(key)); });
EM_JS(void, spindles_page_changing, (), { SpindlesPage.pageChanging(); });
EM_JS(void, spindles_show_controls, (), { SpindlesPage.showControls(); });
EM_JS(void, spindles_hide_controls, (), { SpindlesPage.hideControls(); });
EM_JS(void, spindles_toggle_controls, (), { SpindlesPage.toggleControls(); });
// The numbers must match the cases in controls_in_hand(). A name not in the table gives undefined,
// which becomes 0 as an int and so reads as keys.
EM_JS(int, spindles_controls_in_hand, (),
      { return {keys : 0, touches : 1, pad : 2}[SpindlesPage.controlsInHand()]; });
EM_JS(void, spindles_keep_screen_awake, (int awake),
      { SpindlesPage.keepScreenAwake(Boolean(awake)); });
EM_JS(void, spindles_toggle_fullscreen, (), { SpindlesPage.toggleFullscreen(); });

namespace browser::page {

bool open_canvas() {
    return spindles_open_canvas() != 0;
}

void show_canvas(bool shown) {
    spindles_show_canvas(shown ? 1 : 0);
}

Viewport viewport() {
    // The sides in CSS's order: top, right, bottom, left.
    return {.css_width = spindles_viewport_width(),
            .css_height = spindles_viewport_height(),
            .device_pixel_ratio = spindles_device_pixel_ratio(),
            .safe_top = spindles_safe_inset(0),
            .safe_right = spindles_safe_inset(1),
            .safe_bottom = spindles_safe_inset(2),
            .safe_left = spindles_safe_inset(3)};
}

void apply_layout(const CanvasLayout& layout, std::size_t slots) {
    spindles_apply_layout(layout.canvas_width, layout.canvas_height, layout.css_x, layout.css_y,
                          layout.css_width, layout.css_height, static_cast<int>(slots),
                          layout.unfiltered ? 1 : 0);
}

// `rgba` points at the first pixel of the whole picture even when `part` is small: with a width of
// 640, a part at x 10, y 2 starts at pixel 2 * 640 + 10 = 1290.
void draw(std::size_t slot, const std::uint32_t* rgba, int width, int height,
          const PixelRect& part) {
    spindles_draw(static_cast<int>(slot), rgba, width, height, part.x, part.y, part.width,
                  part.height);
}

void show_slot(std::size_t slot) {
    spindles_show_slot(static_cast<int>(slot));
}

// The first call returns 0 without suspending, so a loop that relies on this wait alone gives the
// browser no turn until something has been drawn.
double await_next_frame() {
    // Before the first picture, nothing to hand back.
    return spindles_drawn_before() != 0 ? spindles_await_next_frame() : 0;
}

void count_page_change() {
    spindles_count_page_change();
}

void show_text(const char* text) {
    spindles_show_text(text);
}

void await_key(bool click_counts) {
    spindles_await_key(click_counts ? 1 : 0);
}

void press_at_page_change(const char* key) {
    spindles_press_at_page_change(key);
}

void page_changing() {
    spindles_page_changing();
}

void show_controls() {
    spindles_show_controls();
}

void hide_controls() {
    spindles_hide_controls();
}

void toggle_controls() {
    spindles_toggle_controls();
}

Controls controls_in_hand() {
    switch (spindles_controls_in_hand()) {
        case 1:
            return Controls::touches;
        case 2:
            return Controls::pad;
        default:
            return Controls::keys;
    }
}

void keep_screen_awake(bool awake) {
    spindles_keep_screen_awake(awake ? 1 : 0);
}

void toggle_fullscreen() {
    spindles_toggle_fullscreen();
}

// Even 0 milliseconds suspends the program and lets the browser run.
void sleep_ms(unsigned milliseconds) {
    emscripten_sleep(milliseconds);
}

}  // namespace browser::page
