#include "platform/window/sdl_owners.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/window/window_parts.h"

namespace window {
namespace {

// SDL's video on its dummy driver, which needs no display. SDL counts how
// often the subsystem was started: it runs until quit as often.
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

TEST_F(DummyVideo, AnOwnerQuitsTheVideoItStartedWhenItGoes) {
    start_video();
    { const VideoSubsystem video = VideoSubsystem::started(); }
    EXPECT_FALSE(video_running());
}

TEST_F(DummyVideo, AnEmptyOwnerQuitsNothing) {
    start_video();
    { const VideoSubsystem video; }
    EXPECT_TRUE(video_running());
}

TEST_F(DummyVideo, AReleasedOwnerLeavesTheVideoRunning) {
    start_video();
    {
        VideoSubsystem video = VideoSubsystem::started();
        video.release();
    }
    EXPECT_TRUE(video_running());
}

TEST_F(DummyVideo, AMovedOwnerQuitsOnceOnly) {
    // Started twice, as by another user of SDL: one quit too many would end
    // the other's video.
    start_video();
    start_video();
    {
        VideoSubsystem first = VideoSubsystem::started();
        { const VideoSubsystem second(std::move(first)); }
        EXPECT_TRUE(video_running());
    }
    EXPECT_TRUE(video_running());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    EXPECT_FALSE(video_running());
}

TEST_F(DummyVideo, AnOwnerAssignedOverQuitsWhatItHeld) {
    start_video();
    start_video();
    {
        VideoSubsystem held = VideoSubsystem::started();
        held = VideoSubsystem::started();
        EXPECT_TRUE(video_running());
    }
    EXPECT_FALSE(video_running());
}

// A window with its renderer and picture, as the window screen has them.
class DummyWindow : public DummyVideo {
  protected:
    void SetUp() override {
        DummyVideo::SetUp();
        start_video();
        parts_.video = VideoSubsystem::started();
        parts_.window.reset(SDL_CreateWindow("parts", 0, 0, 64, 48, SDL_WINDOW_HIDDEN));
        ASSERT_TRUE(parts_.window) << SDL_GetError();
        window_id_ = SDL_GetWindowID(parts_.window.get());
        parts_.renderer.reset(SDL_CreateRenderer(parts_.window.get(), -1, SDL_RENDERER_SOFTWARE));
        ASSERT_TRUE(parts_.renderer) << SDL_GetError();
        parts_.picture = PictureRenderer::create(parts_.renderer.get());
        ASSERT_TRUE(parts_.picture);
        parts_.picture->draw();
    }

    bool window_there() const { return SDL_GetWindowFromID(window_id_) != nullptr; }

    WindowParts parts_;
    Uint32 window_id_ = 0;
};

TEST_F(DummyWindow, PartsGoTexturesFirstThenRendererThenWindowThenVideo) {
    SDL_ClearError();
    { const WindowParts gone = std::move(parts_); }
    // Freed out of order, SDL finds a texture, renderer or window no longer
    // its own, and says so.
    EXPECT_EQ(std::string(SDL_GetError()), "");
    EXPECT_FALSE(video_running());
}

TEST_F(DummyWindow, AbandonedPartsLeaveTheWindowAndVideoAsTheyAre) {
    SDL_Renderer* const renderer = parts_.renderer.get();
    SDL_Window* const window = parts_.window.get();
    {
        WindowParts abandoned = std::move(parts_);
        abandoned.abandon();
    }
    EXPECT_TRUE(window_there());
    EXPECT_TRUE(video_running());
    EXPECT_TRUE(SDL_RenderClear(renderer) == 0) << "the renderer was freed: " << SDL_GetError();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
}

}  // namespace
}  // namespace window
