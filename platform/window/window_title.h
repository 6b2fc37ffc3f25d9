#pragma once

#include <SDL.h>

namespace window {

// Sets the window's title, UTF-8, as the window system shows it. SDL
// converts a title for X11 through the process's locale, which the window
// leaves at C: outside ASCII, SDL then leaves the UTF-8 title that window
// managers show (_NET_WM_NAME) as it was, so on X11 it is set here. Its
// calls talk to the display: make them where the display's loss is
// survived.
void set_window_title(SDL_Window* window, const char* title);

}  // namespace window
