#pragma once

// SDL's video on its dummy driver, which needs no display, and a window made
// on it as the window screen makes its parts.

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/window/picture_renderer.h"
#include "platform/window/window_parts.h"

namespace window {

// SDL counts how often the subsystem was started: it runs until quit as
// often.
class DummyVideo : public testing::Test {
  protected:
    void SetUp() override {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
        ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "a test left the video running";
    }
    void TearDown() override {
        while (video_running()) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    static void start_video() { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
    static bool video_running() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }
};

// A window with its renderer and picture, as the window screen has them.
class DummyWindow : public DummyVideo {
  protected:
    void SetUp() override {
        DummyVideo::SetUp();
        start_video();
        parts_.video = VideoSubsystem::started();
        parts_.window.reset(SDL_CreateWindow("parts", 0, 0, width_, height_, SDL_WINDOW_HIDDEN));
        ASSERT_TRUE(parts_.window) << SDL_GetError();
        window_id_ = SDL_GetWindowID(parts_.window.get());
        parts_.renderer.reset(SDL_CreateRenderer(parts_.window.get(), -1, SDL_RENDERER_SOFTWARE));
        ASSERT_TRUE(parts_.renderer) << SDL_GetError();
        parts_.picture = PictureRenderer::create(parts_.renderer.get());
        ASSERT_TRUE(parts_.picture);
        parts_.picture->draw();
    }

    bool window_there() const { return SDL_GetWindowFromID(window_id_) != nullptr; }

    // The window's size, for a fixture to set before SetUp.
    int width_ = 64;
    int height_ = 48;
    WindowParts parts_;
    Uint32 window_id_ = 0;
};

}  // namespace window
