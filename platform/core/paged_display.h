#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/core/picture.h"
#include "platform/core/world_window.h"

// What an operation did to the picture the user sees, so that a host knows
// what to present.
enum class VisualEffect {
    none,
    pixels,       // some pixels of the visual page changed
    whole_page,   // the visual page changed as a whole (copy, clear, flip, mode switch)
    text_screen,  // the start-up text screen was cleared
};

// The paged 16-colour display: eight pages, an active page that is drawn on, a
// visual page that is shown, and a world window. It starts in the text mode
// the program was started in. Rejected values raise IllegalFunctionCall.
class PagedDisplay {
  public:
    static constexpr int PAGE_COUNT = 8;

    VisualEffect select_screen(int mode, int active_page, int visual_page);
    VisualEffect clear_screen();
    VisualEffect set_window(float x1, float y1, float x2, float y2);
    VisualEffect plot(float x, float y, int colour);
    VisualEffect copy_page(int source, int destination);

    bool in_graphics_mode() const { return graphics_mode_; }
    int active_page() const { return active_page_; }
    int visual_page() const { return visual_page_; }
    const std::optional<WorldWindow>& window() const { return window_; }
    // The pixel that a plot of world point (x, y) sets: through the world
    // window, or without one with world coordinates as pixel coordinates;
    // nothing when the point falls off the screen.
    std::optional<Pixel> pixel_of(float x, float y) const;
    const Page& page(int number) const;
    const Page& visual() const { return pages_[static_cast<std::size_t>(visual_page_)]; }

  private:
    static void check_page(const char* operation, int page);

    std::array<Page, PAGE_COUNT> pages_{};
    bool graphics_mode_ = false;
    int active_page_ = 0;
    int visual_page_ = 0;
    std::optional<WorldWindow> window_;
};
