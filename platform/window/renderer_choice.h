#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace window {

// Whether OpenGL's GL_RENDERER string names a rasteriser that runs on the
// processor (Mesa's llvmpipe, softpipe and swrast, and those of other
// systems), under whatever layer carries it (zink over llvmpipe, a virtual
// machine's pass-through to a host without a GPU). An empty string counts
// as software: nothing is known of it.
bool is_software_rasteriser(std::string_view gl_renderer);

enum class RendererKind {
    // SDL's software renderer: only Xlib calls on X11, which return at once
    // on a lost connection.
    software,
    // OpenGL or the like, with vsync asked for (and trusted only once
    // measured).
    accelerated,
};

// What the window draws with on SDL's video driver `video_driver`. The
// user's SDL_RENDER_DRIVER (`user_render_driver`, null or empty when unset)
// decides when set. Otherwise on X11 only a real GPU is worth OpenGL
// (`x11_gl_renderer`: its GL_RENDERER, when known): where OpenGL is
// software (virtual machines, remote sessions, Xvfb) it would only run each
// frame's copy through a software rasteriser, at several times the cost
// and memory, and it brings no vsync a software renderer lacks. On Wayland
// and KMS, presents are paced by the compositor or the display, so always
// accelerated.
RendererKind renderer_kind(std::string_view video_driver, const char* user_render_driver,
                           const std::optional<std::string>& x11_gl_renderer);

}  // namespace window
