/*
 * Makes the pieces of a window one at a time: its size limits, the hidden window, its icon and its
 * renderer. The window comes first, since the icon and the renderer are put on it. Failure shows
 * in what is returned, a null pointer or an empty size, but an icon that cannot be set is passed
 * over without a word.
 */
#include "platform/window/window_making.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace window {

bool is_real_display_driver(const char* name) {
    if (name == nullptr) return false;
    // Only these names pass, so SDL's dummy and offscreen drivers, which show nothing to anyone,
    // are turned down.
    constexpr std::array<std::string_view, 3> REAL = {"x11", "wayland", "kmsdrm"};
    for (const auto real : REAL) {
        if (real == name) return true;
    }
    return false;
}

WindowSize usable_area() {
    SDL_Rect usable{};
    // Only the first display is asked, and an error gives a default size for the caller to deal
    // with.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return {};
    return {usable.w, usable.h};
}

WindowPtr create_hidden_window(WindowSize size, bool fullscreen) {
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    return WindowPtr(SDL_CreateWindow("Spindles", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      size.width, size.height, flags));
}

void set_icon(SDL_Window* window, const WindowIcon& icon) {
    constexpr int BYTES_PER_PIXEL = 4;
    // Widened before multiplying, so that large sides do not overflow an int. A 32 by 32 icon
    // needs 4096 bytes. Negative sides give a meaningless number, but the next line turns them
    // down first.
    const auto needed = static_cast<std::size_t>(icon.width) *
                        static_cast<std::size_t>(icon.height) * BYTES_PER_PIXEL;
    if (icon.width <= 0 || icon.height <= 0 || icon.rgba.size() < needed) return;
    // SDL only reads the pixels, and copies them before the call returns.
    const SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(icon.rgba.data()), icon.width, icon.height, 32,
        icon.width * BYTES_PER_PIXEL, SDL_PIXELFORMAT_RGBA32));
    if (surface) SDL_SetWindowIcon(window, surface.get());
}

RendererPtr create_renderer(SDL_Window* window, RendererKind kind) {
    if (kind == RendererKind::software) {
        // On X11 the window's own pixels too, which SDL would otherwise keep
        // in an OpenGL texture; elsewhere SDL has no other way to show them.
        if (std::string_view(SDL_GetCurrentVideoDriver()) == "x11") {
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        }
        return RendererPtr(SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE));
    }
    // From the most wanted to the least: accelerated with vsync, any renderer with vsync, then any
    // at all. Null comes back only when all three fail.
    constexpr Uint32 ATTEMPTS[] = {SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC,
                                   SDL_RENDERER_PRESENTVSYNC, 0};
    for (const Uint32 flags : ATTEMPTS) {
        if (RendererPtr renderer{SDL_CreateRenderer(window, -1, flags)}) return renderer;
    }
    return nullptr;
}

}  // namespace window
