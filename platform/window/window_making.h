#pragma once

#include <SDL.h>

#include "platform/window/open_window.h"
#include "platform/window/renderer_choice.h"
#include "platform/window/sdl_owners.h"
#include "platform/window/window_size_limit.h"

namespace window {

// The size the window opens at where the screen has room for it.
inline constexpr WindowSize PREFERRED_SIZE{960, 720};

// Whether SDL's video driver `name` (null: none) shows on a real display:
// x11, wayland or kmsdrm. SDL falls back to its offscreen or dummy driver
// without a word.
bool is_real_display_driver(const char* name);

// The display the window opens on, less the desktop's panels; nothing when
// unknown.
WindowSize usable_area();

// The window titled "Spindles", `size`, resizable, with the display's real
// pixels, fullscreen at the desktop's resolution when asked. Made hidden, to
// be shown once its renderer exists: on X11 SDL's OpenGL renderer makes its
// window again, for OpenGL, and no window should show that goes away again.
WindowPtr create_hidden_window(WindowSize size, bool fullscreen);

// A window without its icon is still a window: an empty icon or a failure
// here leaves the window system's default.
void set_icon(SDL_Window* window, const WindowIcon& icon);

// The window's renderer, of `kind`: for an accelerated one vsync is asked
// for (and trusted only once measured), and the first kind SDL can make
// taken. Null when SDL can make none.
RendererPtr create_renderer(SDL_Window* window, RendererKind kind);

}  // namespace window
