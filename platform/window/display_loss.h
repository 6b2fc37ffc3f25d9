#pragma once

#include <SDL.h>

namespace window {

// A lost connection to the X server. Xlib's own answer is to print a line and
// exit the process from inside whatever call noticed it, behind the program's
// back; instead, the loss is only noted here, Xlib's calls on that connection
// return at once from then on, and the window reports it as a failure of the
// display.
//
// Call after the window exists (the connection is SDL's). Does nothing for
// drivers other than x11.
void watch_for_display_loss(SDL_Window* window);

// Whether the connection watched has been lost.
bool display_was_lost();

}  // namespace window
