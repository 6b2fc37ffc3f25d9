/*
 * Reads the window manager's frame widths from the X server. The X11 handles are taken from the
 * SDL window first, then the property is read inside the door into a local that stays empty if any
 * step fails.
 */
#include "platform/window/survival/frame_extents.h"

#include <X11/Xatom.h>

#include "platform/window/x11_window.h"

namespace window {

namespace {

std::optional<FrameExtents> read_frame_extents(const X11Window& x11) {
    // True means look up without creating: None says the server has no such atom, so no window can
    // carry the property.
    const Atom extents = XInternAtom(x11.display, "_NET_FRAME_EXTENTS", True);
    if (extents == None) return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    constexpr long SIDES = 4;  // left, right, top, bottom
    const bool read =
        XGetWindowProperty(x11.display, x11.window, extents, 0, SIDES, False, XA_CARDINAL, &type,
                           &format, &items, &left, &data) == Success;
    std::optional<FrameExtents> frame;
    // Xlib returns Success for a missing property too, with type None, so type, format and count
    // are checked before four longs are read.
    if (read && type == XA_CARDINAL && format == 32 && items == SIDES && data != nullptr) {
        // Xlib hands 32-bit items over as longs.
        const auto* sides = reinterpret_cast<const long*>(data);
        frame = FrameExtents{static_cast<int>(sides[0]), static_cast<int>(sides[1]),
                             static_cast<int>(sides[2]), static_cast<int>(sides[3])};
    }
    if (data != nullptr) XFree(data);
    return frame;
}

}  // namespace

std::optional<FrameExtents> frame_extents(DisplayDoor& door, SDL_Window* window) {
    const auto x11 = x11_window_of(window);
    if (!x11) return std::nullopt;
    std::optional<FrameExtents> frame;
    door.through([&] { frame = read_frame_extents(*x11); });
    return frame;
}

}  // namespace window
