/*
 * Titles the window through SDL first and, on X11, overwrites the UTF-8 property afterwards, so
 * that this value stands.
 */
#include "platform/window/window_title.h"

#include <X11/Xatom.h>

#include <cstring>

#include "platform/window/x11_window.h"

namespace window {

void set_window_title(SDL_Window* window, const char* title) {
    SDL_SetWindowTitle(window, title);
    const auto x11 = x11_window_of(window);
    if (!x11) return;
    const Atom utf8_name = XInternAtom(x11->display, "_NET_WM_NAME", False);
    const Atom utf8_string = XInternAtom(x11->display, "UTF8_STRING", False);
    constexpr int BITS_PER_ITEM = 8;
    // The length counts bytes, not characters, without the terminating null.
    XChangeProperty(x11->display, x11->window, utf8_name, utf8_string, BITS_PER_ITEM,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(title),
                    static_cast<int>(std::strlen(title)));
    // Xlib buffers requests; unflushed, the new title could wait there.
    XFlush(x11->display);
}

}  // namespace window
