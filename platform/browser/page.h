#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/browser/canvas_layout.h"
#include "platform/browser/end_line.h"
#include "platform/core/picture.h"
#include "platform/core/picture_shape.h"

// The page's elements as the program drives them: the canvas, the text screen
// above it, the viewport, fullscreen, and the waits that hand control back to
// the browser. The calls that wait return through ASYNCIFY: the program's
// loops stay as they are while the browser goes on running its event loop.
namespace browser::page {

// Readies the screen element and the 2D canvas the page is put on before it
// is enlarged; false when the browser gives no 2D context.
bool open_canvas();
void show_canvas(bool shown);
// The viewport in CSS pixels, the device pixels to one of them, and its safe
// area.
Viewport viewport();
// Places the picture and makes `slots` canvases of the layout's size, all
// empty.
void apply_layout(const CanvasLayout& layout, std::size_t slots);

// Puts the `part` of a whole picture of the canvases' size (`width` x
// `height` RGBA pixels, row by row from the top) on the canvas of `slot`,
// whose other pixels stay as they are, and shows that canvas.
void draw(std::size_t slot, const std::uint32_t* rgba, int width, int height,
          const PixelRect& part);
// Shows the canvas of `slot` as it is.
void show_slot(std::size_t slot);
// Waits for the browser's next animation frame: the frame after the one
// that showed the last picture, or the next to come once that has begun; at
// once before the first picture. Says how many milliseconds before the
// return the frame began (its time, as the browser gives it to the frame's
// callbacks). While the tab is hidden there is no frame, and the wait
// sleeps with it.
double await_next_frame();
// The number of whole-page changes shown so far, on the screen element's
// data-page-changes attribute for whoever watches the page (the tests).
void count_page_change();

// Shows the text screen over the canvas with this text; hides it when empty.
void show_text(const char* text);
// Waits for the next key pressed (and, when `click_counts`, click) on the page.
void await_key(bool click_counts);
// Presses a key (by its key value, as a keydown event names it) at the next
// page change, or at once for whoever waits for any key: the key a swipe
// stands for.
void press_at_page_change(const char* key);
// A page change begins: the keys waiting for it are pressed, as keydown
// events.
void page_changing();

// The line that names the controls (the keys, the touches on a touch
// screen, a gamepad's buttons once one is pressed), over the page and never
// drawn into the picture: shown, it stays until hidden; a tap shows it again
// while the picture is up, or hides it.
void show_controls();
void hide_controls();
void toggle_controls();
// What the user holds to control the page.
Controls controls_in_hand();

// Keeps the screen from dimming and locking (a wake lock) while `awake`,
// taken again when the tab is shown after being hidden; where the browser
// refuses, the screen does as it would.
void keep_screen_awake(bool awake);

void toggle_fullscreen();
// Sleeps for whole milliseconds, handing the browser its event loop.
void sleep_ms(unsigned milliseconds);

}  // namespace browser::page
