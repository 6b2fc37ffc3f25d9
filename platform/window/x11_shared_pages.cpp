#include "platform/window/x11_shared_pages.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>

#include "platform/window/x11_window.h"

namespace window {

struct X11SharedPages::Image {
    XShmSegmentInfo segment{};
    XImage* image = nullptr;
};

namespace {

// The byte order of the program's own 32-bit words, as Xlib names it.
constexpr int OWN_BYTE_ORDER = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;

bool attach_refused = false;

int note_attach_refused(Display*, XErrorEvent*) {
    attach_refused = true;
    return 0;
}

// Attaches the segment for the server to read. A server that cannot reach
// this process's memory (a remote one) refuses: that is no failure of the
// display, so the refusal is taken here, as SDL takes it for its own
// shared images, and not by the handler the process has.
bool attached(Display* display, XShmSegmentInfo& segment) {
    // What was asked before is answered, and refused, to the usual handler.
    XSync(display, False);
    attach_refused = false;
    const auto usual = XSetErrorHandler(note_attach_refused);
    XShmAttach(display, &segment);
    XSync(display, False);
    XSetErrorHandler(usual);
    return !attach_refused;
}

void free_image(Display* display, XShmSegmentInfo& segment, XImage* image, bool on_the_server) {
    if (on_the_server) XShmDetach(display, &segment);
    if (image != nullptr) {
        // The pixels are the segment's, not Xlib's to free.
        image->data = nullptr;
        XDestroyImage(image);
    }
    if (segment.shmaddr != nullptr) shmdt(segment.shmaddr);
}

}  // namespace

std::unique_ptr<X11SharedPages> X11SharedPages::open(SDL_Window* window) {
    const auto x11 = x11_window_of(window);
    if (!x11) return nullptr;
    int major = 0;
    int minor = 0;
    Bool pixmaps = False;
    if (XShmQueryVersion(x11->display, &major, &minor, &pixmaps) != True) return nullptr;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(x11->display, x11->window, &attributes) == 0) return nullptr;
    // SDL's own visual: DirectColor where the server has one (SDL sets its
    // colour ramps to the identity), else TrueColor; the pixels the same.
    const Visual* visual = attributes.visual;
    if (visual == nullptr || (visual->c_class != TrueColor && visual->c_class != DirectColor) ||
        visual->red_mask != 0xFF0000 || visual->green_mask != 0x00FF00 ||
        visual->blue_mask != 0x0000FF) {
        return nullptr;
    }
    // No NoExpose event for every image shown.
    XGCValues values{};
    values.graphics_exposures = False;
    values.foreground = 0;  // black, in this visual
    GC gc = XCreateGC(x11->display, x11->window, GCGraphicsExposures | GCForeground, &values);
    if (gc == nullptr) return nullptr;
    auto pages = std::unique_ptr<X11SharedPages>(
        new X11SharedPages(x11->display, x11->window, attributes.visual, attributes.depth, gc));
    // One image, to know that the server takes them at all.
    pages->resize(1, 1);
    if (!pages->make_slot()) return nullptr;
    pages->resize(0, 0);
    return pages;
}

X11SharedPages::X11SharedPages(_XDisplay* display, unsigned long window, void* visual, int depth,
                               void* gc)
    : display_(display), window_(window), visual_(visual), depth_(depth), gc_(gc) {}

X11SharedPages::~X11SharedPages() {
    free_images();
    if (!abandoned_) XFreeGC(display_, static_cast<GC>(gc_));
}

void X11SharedPages::free_images() {
    if (!abandoned_ && show_outstanding_) {
        // The server may still be reading one.
        XSync(display_, False);
        show_outstanding_ = false;
    }
    for (auto& image : images_) {
        free_image(display_, image->segment, image->image, !abandoned_);
    }
    images_.clear();
}

void X11SharedPages::resize(int width, int height) {
    if (width == width_ && height == height_) return;
    free_images();
    width_ = width;
    height_ = height;
}

bool X11SharedPages::make_slot() {
    if (abandoned_ || width_ <= 0 || height_ <= 0) return false;
    auto made = std::make_unique<Image>();
    XShmSegmentInfo& segment = made->segment;
    segment.shmid = -1;
    XImage* image = XShmCreateImage(display_, static_cast<Visual*>(visual_),
                                    static_cast<unsigned>(depth_), ZPixmap, nullptr, &segment,
                                    static_cast<unsigned>(width_), static_cast<unsigned>(height_));
    if (image == nullptr) return false;
    made->image = image;
    const bool usable = image->bits_per_pixel == 32 && image->byte_order == OWN_BYTE_ORDER &&
                        image->bytes_per_line == width_ * 4;
    if (usable) {
        const auto bytes =
            static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(height_);
        segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    }
    bool shared = false;
    if (segment.shmid >= 0) {
        void* address = shmat(segment.shmid, nullptr, 0);
        if (address != reinterpret_cast<void*>(-1)) {
            segment.shmaddr = static_cast<char*>(address);
            image->data = segment.shmaddr;
            // The server only reads them.
            segment.readOnly = True;
            shared = attached(display_, segment);
        }
        // Gone with the last process that has it attached, however this
        // one ends.
        shmctl(segment.shmid, IPC_RMID, nullptr);
    }
    if (!shared) {
        free_image(display_, segment, image, false);
        return false;
    }
    images_.push_back(std::move(made));
    return true;
}

std::span<std::uint32_t> X11SharedPages::pixels(std::size_t slot) {
    if (show_outstanding_ && !abandoned_) {
        XSync(display_, False);
        show_outstanding_ = false;
    }
    XImage* image = images_[slot]->image;
    return {reinterpret_cast<std::uint32_t*>(image->data),
            static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)};
}

void X11SharedPages::show(std::size_t slot, int x, int y, int window_width, int window_height) {
    if (abandoned_) return;
    Display* const display = display_;
    const auto window = static_cast<Window>(window_);
    const auto gc = static_cast<GC>(gc_);
    XShmPutImage(display, window, gc, images_[slot]->image, 0, 0, x, y,
                 static_cast<unsigned>(width_), static_cast<unsigned>(height_), False);
    // The bars around the picture, where there are any.
    struct Bar {
        int x, y, width, height;
    };
    const Bar bars[] = {
        {0, 0, window_width, y},
        {0, y + height_, window_width, window_height - y - height_},
        {0, y, x, height_},
        {x + width_, y, window_width - x - width_, height_},
    };
    for (const Bar& bar : bars) {
        if (bar.width > 0 && bar.height > 0) {
            XFillRectangle(display, window, gc, bar.x, bar.y, static_cast<unsigned>(bar.width),
                           static_cast<unsigned>(bar.height));
        }
    }
    XFlush(display);
    show_outstanding_ = true;
}

}  // namespace window
