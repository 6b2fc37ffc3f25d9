/*
 * Opens a connection to the server that DISPLAY names, maps a plain window there and reads its
 * pixels back as RGB triples. The X server must therefore be up before construction, and made()
 * must hold before the other calls use the connection. Changes to the window are synced, so a
 * second connection given id() sees them.
 */
#pragma once

// A window of the test's own on the private server, on a connection of its
// own, and its pixels as the server holds them.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>
#include <cstdint>
#include <vector>

using Rgb8 = std::array<std::uint8_t, 3>;

class TestWindow {
  public:
    // White, so that whatever the device leaves undrawn shows.
    TestWindow(int width, int height) : display_(XOpenDisplay(nullptr)) {
        if (display_ == nullptr) return;
        // A server killed under it leaves the connection behind, rather than
        // ending the test process.
        XSetIOErrorExitHandler(
            display_, [](Display*, void* lost) { *static_cast<bool*>(lost) = true; }, &lost_);
        const int screen = DefaultScreen(display_);
        window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0,
                                      static_cast<unsigned>(width), static_cast<unsigned>(height),
                                      0, 0, WhitePixel(display_, screen));
        XMapWindow(display_, window_);
        // Xlib buffers requests; without this wait another client could be handed an id the server
        // does not know yet.
        XSync(display_, False);
    }
    ~TestWindow() {
        if (display_ != nullptr && !lost_) XCloseDisplay(display_);
    }
    // The exit handler keeps the address of lost_, so the object must stay where it was built.
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    bool made() const { return display_ != nullptr; }
    Window id() const { return window_; }

    void resize(int width, int height) {
        XResizeWindow(display_, window_, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
        XSync(display_, False);
    }
    void destroy() {
        XDestroyWindow(display_, window_);
        XSync(display_, False);
    }

    struct Picture {
        int width = 0;
        int height = 0;
        std::vector<Rgb8> rgb;
        // Rows are stored top to bottom: at width 640, at(3, 2) reads rgb[1283]. Needs a non-empty
        // rgb.
        Rgb8 at(int x, int y) const {
            return rgb[std::size_t(y) * std::size_t(width) + std::size_t(x)];
        }
    };
    Picture picture() const {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, window_, &attributes);
        Picture picture{attributes.width, attributes.height, {}};
        XImage* image = XGetImage(display_, window_, 0, 0, static_cast<unsigned>(picture.width),
                                  static_cast<unsigned>(picture.height), AllPlanes, ZPixmap);
        // The size is still filled in here, but rgb stays empty.
        if (image == nullptr) return picture;
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                // Takes red from bits 16 to 23, so pixel 0x102030 gives {0x10, 0x20, 0x30}.
                picture.rgb.push_back({static_cast<std::uint8_t>(pixel >> 16),
                                       static_cast<std::uint8_t>(pixel >> 8),
                                       static_cast<std::uint8_t>(pixel)});
            }
        }
        XDestroyImage(image);
        return picture;
    }

  private:
    Display* display_;
    Window window_ = 0;
    bool lost_ = false;
};
