#pragma once

#include <memory>

#include "platform/window/picture_renderer.h"
#include "platform/window/sdl_owners.h"

namespace window {

// What a window is made of, in the order it is made, and so freed in the
// other: the picture's textures, the renderer, the window, SDL's video.
struct WindowParts {
    VideoSubsystem video;
    WindowPtr window;
    RendererPtr renderer;
    std::unique_ptr<PictureRenderer> picture;

    // For a display that failed: the renderer, the window and SDL's video
    // are never freed, since tearing them down would talk to a connection
    // that may be dead, and the process is about to end anyway. The
    // picture's textures are still freed with it.
    void abandon() {
        renderer.release();
        window.release();
        video.release();
    }
};

}  // namespace window
