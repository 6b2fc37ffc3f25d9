// The least SDL program that shows what playback shows: a 320x200 picture
// that changes at every refresh, in a 960x720 window, through SDL's default
// renderer and its default scaling. Playback's cost is held against this one
// (bench/window_playback_cost.py). It takes the seconds to run as its only
// argument (10 when none), and ends sooner when its window is closed.

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    constexpr int WIDTH = 320;
    constexpr int HEIGHT = 200;
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("Floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          960, 720, SDL_WINDOW_SHOWN);
    SDL_Renderer* renderer =
        window != nullptr ? SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC) : nullptr;
    SDL_Texture* texture = renderer != nullptr
                               ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                   SDL_TEXTUREACCESS_STREAMING, WIDTH, HEIGHT)
                               : nullptr;
    if (texture == nullptr) return 1;

    std::vector<std::uint32_t> pixels(std::size_t{WIDTH} * HEIGHT);
    // The display's refresh, 60 Hz here: SDL's vsync is not real on every
    // system, so the beat is kept by sleeping as well.
    const auto period = std::chrono::microseconds(16667);
    const auto start = std::chrono::steady_clock::now();
    auto next = start;
    for (std::uint32_t frame = 0;; ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event) == 1) {
            if (event.type == SDL_QUIT) return 0;
        }
        if (std::chrono::steady_clock::now() - start >= std::chrono::duration<double>(seconds))
            break;
        // A few hundred dots that move every frame.
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            pixels[i] = (i + frame) % 97 == 0 ? 0xFF5555FFu : 0xFF000000u;
        }
        SDL_UpdateTexture(texture, nullptr, pixels.data(), WIDTH * 4);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        next += period;
        std::this_thread::sleep_until(next);
        SDL_RenderPresent(renderer);
    }
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
