#include "platform/window/opening_size.h"

#include <gtest/gtest.h>

#include "tests/support/case_name.h"

namespace window {
namespace {

constexpr WindowSize PREFERRED{960, 720};

struct Screen {
    const char* name;
    WindowSize usable;
    WindowSize opening;
};

class OpeningSize : public testing::TestWithParam<Screen> {};

TEST_P(OpeningSize, IsThePreferredSizeOrTheLargest4To3ThatFits) {
    const Screen& screen = GetParam();
    EXPECT_EQ(opening_size(screen.usable, PREFERRED), screen.opening);
}

INSTANTIATE_TEST_SUITE_P(Screens, OpeningSize,
                         testing::Values(Screen{"room_to_spare", {1920, 1050}, {960, 720}},
                                         Screen{"just_fits", {960, 720}, {960, 720}},
                                         // A netbook: the height decides.
                                         Screen{"netbook", {1024, 600}, {800, 600}},
                                         Screen{"netbook_with_a_panel", {1024, 576}, {768, 576}},
                                         // One pixel short on one side is short all the same.
                                         Screen{"one_row_short", {1280, 719}, {958, 719}},
                                         Screen{"one_column_short", {959, 1080}, {958, 719}},
                                         // A portrait screen: the width decides.
                                         Screen{"portrait", {600, 1024}, {600, 450}},
                                         // As small as the paged display itself.
                                         Screen{"the_page_size", {320, 200}, {266, 200}},
                                         Screen{"a_sliver", {2, 1}, {1, 1}},
                                         // Nothing known about the display: as preferred.
                                         Screen{"unknown", {0, 0}, {960, 720}}),
                         CaseName{});

// Under a window manager the frame around the window (openbox's: a title
// bar of 20 pixels, borders of 1 and 5) must fit as well.
TEST(OpeningSizeInsideAFrame, LeavesRoomForTheFrame) {
    const FrameExtents openbox{1, 1, 20, 5};
    EXPECT_EQ(opening_size(room_inside_frame({1024, 600}, openbox), PREFERRED),
              (WindowSize{766, 575}));
    EXPECT_EQ(opening_size(room_inside_frame({1920, 1050}, openbox), PREFERRED), PREFERRED);
    // 960 x 720 fits a 1280 x 720 screen, its frame does not.
    EXPECT_EQ(opening_size(room_inside_frame({1280, 720}, openbox), PREFERRED),
              (WindowSize{926, 695}));
}

}  // namespace
}  // namespace window
