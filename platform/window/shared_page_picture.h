#pragma once

#include <SDL.h>

#include <cstddef>
#include <memory>
#include <optional>

#include "platform/core/picture.h"
#include "platform/core/picture_layout.h"
#include "platform/window/kept_pages.h"
#include "platform/window/x11_shared_pages.h"

namespace window {

// The picture on X11 where the window draws with SDL's software renderer,
// the pages kept finished in images shared with the X server
// (X11SharedPages) rather than in SDL's textures: a page is finished once
// into its image at the picture's size (KeptPages, the core's enlargement),
// and shown each time by the server from there, with no copy made here and
// no answer waited for. The same pixels as the picture renderer's, fitted
// and letterboxed the same.
class SharedPagePicture {
  public:
    // Null where X11SharedPages::open is: the window draws through SDL.
    static std::unique_ptr<SharedPagePicture> create(SDL_Window* window);

    // The page to draw from now on, and the one set last.
    void set_page(const Page& page);
    const Page& page() const { return page_; }
    // Readies the current page for a window of `width` x `height` pixels,
    // finishing it where it is not kept at that size; false where it cannot
    // be (the server has no room for an image), and nothing is shown then.
    bool draw(int width, int height);
    // Shows what the last draw readied.
    void present();
    // Every kept page is finished again.
    void forget_kept_pages();
    // The display is gone: nothing more is asked of it.
    void abandon() { images_->abandon(); }

    const PictureLayout& layout() const { return layout_; }

  private:
    explicit SharedPagePicture(std::unique_ptr<X11SharedPages> images);
    // The slot that holds the current page, finished; none where no image
    // can be made.
    std::optional<std::size_t> finished_page();

    std::unique_ptr<X11SharedPages> images_;
    KeptPages kept_;
    PictureLayout layout_;
    Page page_{};
    int width_ = 0;
    int height_ = 0;
    std::optional<std::size_t> drawn_;
};

}  // namespace window
