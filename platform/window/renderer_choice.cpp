/*
 * Chooses between software and accelerated drawing from strings the caller has already gathered,
 * without calling SDL or OpenGL itself. The user's choice is looked at first, then the video
 * driver, and the GL_RENDERER string only for x11.
 */
#include "platform/window/renderer_choice.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace window {

bool is_software_rasteriser(std::string_view gl_renderer) {
    if (gl_renderer.find_first_not_of(" \t") == std::string_view::npos) return true;
    std::string lower(gl_renderer);
    // std::tolower is undefined for negative values, which a plain char can hold, hence the
    // unsigned char.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    constexpr std::array<std::string_view, 7> SOFTWARE = {
        "llvmpipe", "softpipe", "swrast", "software rasterizer", "lavapipe", "swiftshader",
        // Windows' own, under WSL's pass-through.
        "basic render driver"};
    // A name counts anywhere in the string, so "zink (LLVMPIPE)" matches "llvmpipe".
    return std::any_of(SOFTWARE.begin(), SOFTWARE.end(), [&](std::string_view name) {
        return lower.find(name) != std::string::npos;
    });
}

RendererKind renderer_kind(std::string_view video_driver, const char* user_render_driver,
                           const std::optional<std::string>& x11_gl_renderer) {
    if (user_render_driver != nullptr && *user_render_driver != '\0') {
        // Any other value, whatever it names, counts as accelerated.
        return strcasecmp(user_render_driver, "software") == 0 ? RendererKind::software
                                                               : RendererKind::accelerated;
    }
    if (video_driver != "x11") return RendererKind::accelerated;
    // An unknown GL_RENDERER gives software, like an empty one.
    return x11_gl_renderer && !is_software_rasteriser(*x11_gl_renderer) ? RendererKind::accelerated
                                                                        : RendererKind::software;
}

}  // namespace window
