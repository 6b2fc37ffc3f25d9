#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

struct _XDisplay;

namespace window {

// Pictures kept in memory shared with the X server (MIT-SHM), one image
// each, that the server shows in the window itself: a frame is one request,
// and the program copies nothing. For a local X server whose window takes
// 32-bit pixels with red, green and blue in the bytes of an ARGB word (the
// usual 24-bit TrueColor or DirectColor visual), where the images share the
// program's byte order and their rows are not padded (as a server pads them
// to 32 bits), so that a picture's pixels are written into them as they are.
class X11SharedPages {
  public:
    // Null where the window cannot have them: another driver than x11, a
    // server without the extension or that cannot reach this process's
    // memory (a remote one), another visual.
    static std::unique_ptr<X11SharedPages> open(SDL_Window* window);
    ~X11SharedPages();

    X11SharedPages(const X11SharedPages&) = delete;
    X11SharedPages& operator=(const X11SharedPages&) = delete;

    // The images' size from now on; another size than before frees them all.
    void resize(int width, int height);
    // Makes one image more, the next slot; false when the server or the
    // system has no room for it.
    bool make_slot();
    std::size_t slots() const { return images_.size(); }
    // The pixels of `slot`, row by row from the top, the images' width to a
    // row: to write into once the server has read them for every show asked
    // so far (this waits for that, where a show is outstanding).
    std::span<std::uint32_t> pixels(std::size_t slot);

    // Shows `slot` at (x, y) in the window, the rest of the window's
    // `window_width` x `window_height` black, and sends the requests on.
    void show(std::size_t slot, int x, int y, int window_width, int window_height);

    // The display is gone: nothing more is asked of it, and what it holds
    // is left to it.
    void abandon() { abandoned_ = true; }

  private:
    struct Image;

    X11SharedPages(_XDisplay* display, unsigned long window, void* visual, int depth, void* gc);
    void free_images();

    // Xlib's own types, kept out of the window's headers.
    _XDisplay* display_;
    unsigned long window_;
    void* visual_;  // Visual*
    int depth_;
    void* gc_;  // GC
    int width_ = 0;
    int height_ = 0;
    std::vector<std::unique_ptr<Image>> images_;
    // A show was asked since the server last answered: it may still read.
    bool show_outstanding_ = false;
    bool abandoned_ = false;
};

}  // namespace window
