// The program in a browser tab: the same logic and host as on the desktop,
// behind the page's canvas and keys. Where a desktop process would exit, the
// tab shows the text screen with a line saying that the program has ended;
// a key, a click, a tap or a gamepad's A then runs it again, from the start.

#include "animation/spindle_animation.h"
#include "platform/browser/browser_clock.h"
#include "platform/browser/browser_keys.h"
#include "platform/browser/canvas_device.h"
#include "platform/browser/end_line.h"
#include "platform/browser/page.h"
#include "platform/browser/page_text_screen.h"
#include "platform/core/host.h"
#include "platform/core/run_to_exit.h"

namespace {

// Idle steps are slept in batches well beyond the 4 ms to which a browser
// stretches short timers that follow one another, and each timer costs some
// tenths of a millisecond more than asked: the start speed's 23 steps are then
// one sleep a frame (at the poll after them), not five stretched ones.
constexpr auto BROWSER_IDLE_BATCH = std::chrono::milliseconds(8);

int run_once(browser::PageTextScreen& text_screen) {
    browser::BrowserKeys keys;
    browser::BrowserClock clock;
    Host host([&clock] { return browser::open_canvas(clock); }, keys, clock, text_screen,
              BROWSER_IDLE_BATCH);
    SpindleAnimation animation(host);
    const ProgramEnded end =
        run_to_exit(host, text_screen, [&animation] { animation.run_program(); });
    host.close_screen();
    return end.status;
}

}  // namespace

int main() {
    for (;;) {
        browser::PageTextScreen text_screen;
        const int status = run_once(text_screen);
        text_screen.write_message(
            "\n" + browser::end_line(status, browser::page::controls_in_hand()) + "\n");
        browser::page::await_key(true);
    }
}
