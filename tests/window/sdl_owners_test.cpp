/*
 * Checks who quits SDL's video: an owner gives back one start when it is destroyed, while an
 * empty, released or moved-from one gives back none. SDL counts the starts of a subsystem, so the
 * video runs until as many quits have come. VideoSubsystem::started() adopts a start already made
 * by start_video() and adds none. Inner scopes run the destructors before the expectations after
 * them.
 */
#include "platform/window/sdl_owners.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/window/window_parts.h"
#include "tests/window/dummy_window.h"

namespace window {
namespace {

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
    // Gives back the start that no owner adopted: two starts less the one quit by `second` leave
    // one, and this makes it none.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    EXPECT_FALSE(video_running());
}

TEST_F(DummyVideo, AnOwnerAssignedOverQuitsWhatItHeld) {
    start_video();
    start_video();
    {
        VideoSubsystem held = VideoSubsystem::started();
        // The assignment quits the start `held` had (two become one), and the scope's end quits
        // the other.
        held = VideoSubsystem::started();
        EXPECT_TRUE(video_running());
    }
    EXPECT_FALSE(video_running());
}

TEST_F(DummyWindow, PartsGoTexturesFirstThenRendererThenWindowThenVideo) {
    // SDL keeps its last error until it is cleared, so an older one would fail the comparison
    // below.
    SDL_ClearError();
    { const WindowParts gone = std::move(parts_); }
    // Freed out of order, SDL finds a texture, renderer or window no longer
    // its own, and says so.
    EXPECT_EQ(std::string(SDL_GetError()), "");
    EXPECT_FALSE(video_running());
}

TEST_F(DummyWindow, AbandonedPartsLeaveTheWindowAndVideoAsTheyAre) {
    // Taken before the move empties parts_, since the test has to free both itself once they are
    // abandoned.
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
