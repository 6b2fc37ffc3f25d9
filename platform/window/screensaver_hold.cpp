/*
 * Passes only changes of the fullscreen state on to SDL; held_ starts false, matching the hint set
 * before video starts.
 */
#include "platform/window/screensaver_hold.h"

#include <SDL.h>

namespace window {

void let_the_screensaver_be() {
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
}

void ScreensaverHold::follow(bool fullscreen) {
    if (fullscreen == held_) return;
    held_ = fullscreen;
    if (fullscreen) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
}

}  // namespace window
