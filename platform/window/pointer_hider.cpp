/*
 * Applies the visibility rule through SDL, reading the window's fullscreen flag afresh at each
 * update.
 */
#include "platform/window/pointer_hider.h"

namespace window {

void PointerHider::update(Deadline now) {
    visibility_.set_fullscreen((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0);
    const bool shown = visibility_.shown(now);
    if (shown == shown_) return;
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
    shown_ = shown;
}

}  // namespace window
