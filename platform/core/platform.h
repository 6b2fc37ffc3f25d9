#pragma once

#include "platform/core/key_string.h"

// What the animation needs from the machine under it: the paged display, the
// key poll, process exit, and one step of the idle count-down.
//
// Pages and modes are whole numbers; world coordinates are single precision.
// A rejected value raises IllegalFunctionCall. `terminate` and anything that
// ends the program throw ProgramEnded.
class Platform {
  public:
    static constexpr int GRAPHICS_MODE = 7;  // 320x200, 16 colours, 8 pages

    virtual ~Platform() = default;

    virtual void select_screen(int mode, int active_page, int visual_page) = 0;
    virtual void clear_screen() = 0;
    virtual void set_window(float x1, float y1, float x2, float y2) = 0;
    virtual void plot(float x, float y, int colour) = 0;
    virtual void copy_page(int source, int destination) = 0;
    // Returns at once; takes at most one key from the keyboard buffer.
    virtual KeyString poll_key() = 0;
    [[noreturn]] virtual void terminate() = 0;
    // One step of the idle count-down; its length in time is the host's.
    virtual void idle_step() = 0;
};
