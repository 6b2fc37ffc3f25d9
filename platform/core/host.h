#pragma once

#include <functional>
#include <memory>

#include "platform/core/clock.h"
#include "platform/core/illegal_function_call.h"
#include "platform/core/key_source.h"
#include "platform/core/paged_display.h"
#include "platform/core/platform.h"
#include "platform/core/program_ended.h"
#include "platform/core/screen.h"
#include "platform/core/text_screen.h"

// The display and keyboard services over one screen: the paged display in
// memory, shown on the screen opened at the first select_screen; keys from
// the key source; idle steps slept on the clock.
//
// Its rules, the same for every screen:
// - a whole-page change of the visual page is presented at once (the screen
//   paces it: see Presenter); pixels plotted onto the visual page are shown before the next
//   key poll or idle step;
// - an idle step lasts IDLE_STEP, slept in batches of IDLE_BATCH (or the
//   batch the host is given) while the screen handles its events; the steps
//   of one count-down (idle steps with no other call between them) keep to
//   their own schedule, so that n of them last n × IDLE_STEP however late
//   each sleep wakes;
// - the end of the input ends the program with status 0;
// - keys typed on the screen go to the key source's buffer, or nowhere.
class Host final : public Platform {
  public:
    // Opens the screen; null (or an IllegalFunctionCall with its own place)
    // when there is none.
    using ScreenOpener = std::function<std::unique_ptr<Screen>()>;

    static constexpr auto IDLE_STEP = std::chrono::microseconds(200);
    static constexpr auto IDLE_BATCH = std::chrono::milliseconds(1);

    // `idle_batch`: a screen whose sleeps cost more than IDLE_BATCH each (a
    // browser's timers), or whose waits end at each event anyway (a window's,
    // a terminal's), sleeps the same time in fewer, longer batches.
    Host(ScreenOpener open_screen, KeySource& keys, Clock& clock, TextScreen& text_screen,
         Clock::duration idle_batch = IDLE_BATCH);
    ~Host() override;

    void select_screen(int mode, int active_page, int visual_page) override;
    void clear_screen() override;
    void set_window(float x1, float y1, float x2, float y2) override;
    void plot(float x, float y, int colour) override;
    void copy_page(int source, int destination) override;
    KeyString poll_key() override;
    [[noreturn]] void terminate() override;
    void idle_step() override;

    // Tells the user what failed, waits for a key, restores the display.
    // Returns how the process ends: status 1, or by signal n (128 + n).
    ProgramEnded fatal_path(const IllegalFunctionCall& failure);
    // Closes the screen, restoring what opening it changed.
    void close_screen();
    // The run ended by the program's own end: the screen completes what it
    // keeps of it (see Screen::finish), which may throw; an
    // IllegalFunctionCall for a display found gone then.
    void finish_screen();

    const PagedDisplay& display() const { return display_; }

  private:
    void show(VisualEffect effect);
    void show_pending_pixels();
    void finish_idle_time();
    void handle_events_now();

    PagedDisplay display_;
    ScreenOpener open_screen_;
    KeySource& keys_;
    Clock& clock_;
    TextScreen& text_screen_;
    std::unique_ptr<Screen> screen_;
    bool pixels_pending_ = false;
    // The idle steps taken so far are slept off by this moment.
    Deadline idle_until_{};
    // The last call was an idle step: the next one belongs to the same
    // count-down.
    bool counting_down_ = false;
    Clock::duration idle_batch_;
};
