#pragma once

#include <SDL.h>

#include <memory>
#include <utility>

namespace window {

// Owners of what SDL makes, each freed with SDL's own call for it. Held
// together, a renderer's textures must go before it, and it before its
// window: declare them window first.

struct WindowDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
using WindowPtr = std::unique_ptr<SDL_Window, WindowDeleter>;

struct RendererDeleter {
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
};
using RendererPtr = std::unique_ptr<SDL_Renderer, RendererDeleter>;

struct TextureDeleter {
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

struct GameControllerDeleter {
    void operator()(SDL_GameController* controller) const { SDL_GameControllerClose(controller); }
};
using GameControllerPtr = std::unique_ptr<SDL_GameController, GameControllerDeleter>;

// SDL's video subsystem, quit when its owner goes; an empty owner quits
// nothing. It must outlive every window.
class VideoSubsystem {
  public:
    VideoSubsystem() = default;
    // Owns the subsystem the caller has just started.
    static VideoSubsystem started() {
        VideoSubsystem video;
        video.started_ = true;
        return video;
    }
    ~VideoSubsystem() {
        if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    VideoSubsystem(VideoSubsystem&& other) noexcept
        : started_(std::exchange(other.started_, false)) {}
    VideoSubsystem& operator=(VideoSubsystem&& other) noexcept {
        VideoSubsystem gone(std::move(*this));
        started_ = std::exchange(other.started_, false);
        return *this;
    }

    // Leaves the subsystem running, never to be quit.
    void release() { started_ = false; }

  private:
    bool started_ = false;
};

}  // namespace window
