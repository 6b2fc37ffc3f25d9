#pragma once

#include <memory>

#include "platform/host/screen.h"
#include "platform/illegal_function_call.h"
#include "platform/keyboard_buffer.h"
#include "platform/paged_display.h"
#include "platform/platform.h"

// The services on today's machine: the paged display shown in a window or a
// terminal, chosen at the first select_screen; keys from there, or one byte
// per poll from standard input when it is redirected; idle steps slept.
class RealHost : public Platform {
public:
    RealHost();
    ~RealHost() override;

    void select_screen(int mode, int active_page, int visual_page) override;
    void clear_screen() override;
    void set_window(float x1, float y1, float x2, float y2) override;
    void plot(float x, float y, int colour) override;
    void copy_page(int source, int destination) override;
    KeyString poll_key() override;
    [[noreturn]] void terminate() override;
    void idle_step() override;

    // Tells the user what failed, waits for a key, restores the display.
    // Returns the exit status.
    int fatal_path(const IllegalFunctionCall& failure);

private:
    void choose_screen();
    void show(VisualEffect effect);
    void show_pending_pixels();
    void finish_idle_time();
    void handle_events_now();
    KeyboardBuffer* key_sink();

    PagedDisplay display_;
    KeyboardBuffer keys_;
    std::unique_ptr<Screen> screen_;
    const bool stdin_is_terminal_;
    bool pixels_pending_ = false;
    // The idle steps taken so far are slept off by this moment.
    Deadline idle_until_{};
};
