/*
 * Holds the pages and drawing state in memory, and answers each operation with its effect on the
 * visible picture, so the caller knows what to present. Arguments are checked before anything is
 * changed, so a rejected call leaves the state as it was. Plotting and setting a window are
 * refused until `select_screen` has entered graphics mode.
 */
#include "platform/core/paged_display.h"

#include <string>

#include "platform/core/illegal_function_call.h"
#include "platform/core/platform.h"

namespace {

[[noreturn]] void reject(const char* operation, const std::string& why) {
    throw IllegalFunctionCall(std::string("in ") + operation + ": " + why);
}

}  // namespace

void PagedDisplay::check_page(const char* operation, int page) {
    if (page < 0 || page >= PAGE_COUNT) {
        reject(operation, "page " + std::to_string(page) + " out of range");
    }
}

const Page& PagedDisplay::page(int number) const {
    check_page("page", number);
    return pages_[static_cast<std::size_t>(number)];
}

VisualEffect PagedDisplay::select_screen(int mode, int active_page, int visual_page) {
    if (mode != Platform::GRAPHICS_MODE) {
        reject("select_screen", "mode " + std::to_string(mode) + " not available");
    }
    check_page("select_screen", active_page);
    check_page("select_screen", visual_page);
    VisualEffect effect = VisualEffect::none;
    // Only the first successful call clears pages and window. Later calls keep both, and changing
    // just the active page gives no visible effect.
    if (!graphics_mode_) {
        // The mode switch clears every page and forgets the window.
        for (Page& p : pages_) p.fill(0);
        window_.reset();
        graphics_mode_ = true;
        effect = VisualEffect::whole_page;
    } else if (visual_page != visual_page_) {
        effect = VisualEffect::whole_page;
    }
    active_page_ = active_page;
    visual_page_ = visual_page;
    return effect;
}

VisualEffect PagedDisplay::clear_screen() {
    // In text mode the pages are left alone; the caller clears the text screen instead.
    if (!graphics_mode_) return VisualEffect::text_screen;
    pages_[static_cast<std::size_t>(active_page_)].fill(0);
    return active_page_ == visual_page_ ? VisualEffect::whole_page : VisualEffect::none;
}

VisualEffect PagedDisplay::set_window(float x1, float y1, float x2, float y2) {
    if (!graphics_mode_) reject("set_window", "not in graphics mode");
    // Only equal bounds are refused here; corners in reversed order go on to `from_corners`.
    if (x1 == x2) reject("set_window", "equal x bounds");
    if (y1 == y2) reject("set_window", "equal y bounds");
    window_ = WorldWindow::from_corners(x1, y1, x2, y2);
    return VisualEffect::none;
}

std::optional<Pixel> PagedDisplay::pixel_of(float x, float y) const {
    if (window_) return window_->map(x, y);
    return WorldWindow{0, 0, 0, 0, 1, -1}.map(x, y);
}

VisualEffect PagedDisplay::plot(float x, float y, int colour) {
    if (!graphics_mode_) reject("plot", "not in graphics mode");
    const std::optional<Pixel> pixel = pixel_of(x, y);
    if (!pixel) return VisualEffect::none;
    // Pages are stored row by row: row 2, column 5 is index 2 * 320 + 5 = 645. The mask keeps
    // attributes within 0 to 15, so colour 17 is stored as 1. The index is not checked here, so
    // `pixel_of` must give only pixels on the screen.
    pages_[static_cast<std::size_t>(active_page_)]
          [static_cast<std::size_t>(pixel->row) * SCREEN_WIDTH +
           static_cast<std::size_t>(pixel->column)] = static_cast<std::uint8_t>(colour & 15);
    return active_page_ == visual_page_ ? VisualEffect::pixels : VisualEffect::none;
}

VisualEffect PagedDisplay::copy_page(int source, int destination) {
    check_page("copy_page", source);
    check_page("copy_page", destination);
    if (source == destination) return VisualEffect::none;
    pages_[static_cast<std::size_t>(destination)] = pages_[static_cast<std::size_t>(source)];
    // In text mode the copy is still made but shows nothing, and the switch to graphics mode then
    // wipes it.
    return graphics_mode_ && destination == visual_page_ ? VisualEffect::whole_page
                                                         : VisualEffect::none;
}
