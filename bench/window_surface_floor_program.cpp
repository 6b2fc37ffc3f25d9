// The least SDL program that shows a changing 960x720 picture at each 60 Hz
// refresh the way SDL's software renderer shows its frames: through the
// window's own surface, with no renderer and no texture. Six pictures are
// made finished at the start; each frame is one copy of the next of them
// into the surface's pixels and one SDL_UpdateWindowSurface, paced by sleeping
// to the next beat. Playback's cost is held against this one as well
// (bench/window_playback_cost.py). It takes the seconds to run as its only
// argument (10 when none), and ends sooner when its window is closed.

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr int WIDTH = 960;
constexpr int HEIGHT = 720;
constexpr int PICTURES = 6;

// One picture in the surface's own format and row length, so that showing it
// is a single copy: a few thousand dots, placed differently in each picture.
std::vector<std::uint8_t> make_picture(const SDL_Surface& surface, int index) {
    const SDL_PixelFormat& format = *surface.format;
    const Uint32 dot = SDL_MapRGB(&format, 0x55, 0x55, 0xFF);
    const Uint32 background = SDL_MapRGB(&format, 0, 0, 0);
    const std::size_t bytes_per_pixel = format.BytesPerPixel;
    const auto pitch = static_cast<std::size_t>(surface.pitch);
    std::vector<std::uint8_t> picture(pitch * static_cast<std::size_t>(surface.h));
    for (int y = 0; y < surface.h; ++y) {
        std::uint8_t* row = picture.data() + static_cast<std::size_t>(y) * pitch;
        for (int x = 0; x < surface.w; ++x) {
            const Uint32 colour = (y * surface.w + x + index * 13) % 97 == 0 ? dot : background;
            std::memcpy(row + static_cast<std::size_t>(x) * bytes_per_pixel, &colour,
                        bytes_per_pixel);
        }
    }
    return picture;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    // As the software renderer does on X11: the surface is the server's
    // shared image, not an OpenGL texture SDL would otherwise put behind it.
    if (std::string_view(SDL_GetCurrentVideoDriver()) == "x11") {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    SDL_Window* window = SDL_CreateWindow("Surface floor", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, WIDTH, HEIGHT, SDL_WINDOW_SHOWN);
    SDL_Surface* surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
    if (surface == nullptr) return 1;

    std::vector<std::vector<std::uint8_t>> pictures;
    for (int index = 0; index < PICTURES; ++index) {
        pictures.push_back(make_picture(*surface, index));
    }

    const auto period = std::chrono::microseconds(16667);
    const auto start = std::chrono::steady_clock::now();
    auto next = start;
    for (std::size_t frame = 0;; ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event) == 1) {
            if (event.type == SDL_QUIT) return 0;
        }
        if (std::chrono::steady_clock::now() - start >= std::chrono::duration<double>(seconds))
            break;
        // The surface is only made again when the window's size changes; a
        // changed one takes as much of the picture as it holds.
        surface = SDL_GetWindowSurface(window);
        if (surface == nullptr) return 1;
        const std::vector<std::uint8_t>& picture = pictures[frame % PICTURES];
        const std::size_t bytes =
            std::min(picture.size(), static_cast<std::size_t>(surface->pitch) *
                                         static_cast<std::size_t>(surface->h));
        std::memcpy(surface->pixels, picture.data(), bytes);
        next += period;
        std::this_thread::sleep_until(next);
        if (SDL_UpdateWindowSurface(window) != 0) return 1;
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
