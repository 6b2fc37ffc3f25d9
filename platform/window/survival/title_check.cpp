/*
 * Asks the X server for the window's title, trying the legacy property first and the UTF-8 one
 * only when that is absent or empty.
 */
#include "platform/window/survival/title_check.h"

#include <X11/Xutil.h>

#include "platform/window/x11_window.h"

namespace window {

namespace {

// The legacy title (WM_NAME) or the UTF-8 one (_NET_WM_NAME): window
// managers show either.
bool has_either_name(const X11Window& x11) {
    XTextProperty legacy{};
    if (XGetWMName(x11.display, x11.window, &legacy) != 0) {
        const bool named = legacy.value != nullptr && legacy.nitems > 0;
        if (legacy.value != nullptr) XFree(legacy.value);
        if (named) return true;
    }
    const Atom utf8_name = XInternAtom(x11.display, "_NET_WM_NAME", True);
    if (utf8_name == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so at most four bytes are fetched: an eight-byte UTF-8 title
    // gives items = 4, which is enough to show it isn't empty.
    const bool read =
        XGetWindowProperty(x11.display, x11.window, utf8_name, 0, 1, False, AnyPropertyType, &type,
                           &format, &items, &left, &data) == Success;
    if (data != nullptr) XFree(data);
    return read && type != None && items > 0;
}

}  // namespace

bool window_has_title(DisplayDoor& door, SDL_Window* window) {
    const auto x11 = x11_window_of(window);
    if (!x11) return true;
    // Starts as true so that the answer stays true if the door does not run the read.
    bool named = true;
    door.through([&] { named = has_either_name(*x11); });
    return named;
}

}  // namespace window
