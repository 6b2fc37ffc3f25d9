#include "platform/window/window_size_limit.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/case_name.h"

namespace window {
namespace {

constexpr WindowSize OPENING{960, 720};

struct Desktop {
    const char* name;
    std::vector<PixelRect> displays;
    WindowSize largest;
};

void PrintTo(const Desktop& row, std::ostream* out) {
    *out << row.name;
}

class LargestUsefulWindow : public testing::TestWithParam<Desktop> {};

TEST_P(LargestUsefulWindow, SpansEveryDisplayAndNoMore) {
    const auto& desktop = GetParam();
    const WindowSize largest = largest_useful_window(desktop.displays, OPENING);
    EXPECT_EQ(largest.width, desktop.largest.width);
    EXPECT_EQ(largest.height, desktop.largest.height);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, LargestUsefulWindow,
    testing::Values(
        Desktop{"OneDisplay", {{0, 0, 1920, 1080}}, {1920, 1080}},
        Desktop{"SideBySide", {{0, 0, 1920, 1080}, {1920, 0, 2560, 1440}}, {4480, 1440}},
        // A display left of and above the first one: the span counts, not
        // the far corner.
        Desktop{"LeftAndAbove", {{0, 0, 1280, 1024}, {-1920, -200, 1920, 1080}}, {3200, 1224}},
        // Never below the size the window opens at.
        Desktop{"SmallerThanTheOpening", {{0, 0, 800, 600}}, {960, 720}},
        // No display known: a bound all the same, above any display.
        Desktop{"NoDisplayKnown", {}, {8192, 8192}}),
    CaseName{});

TEST(LeastWindow, IsTheLegibleSizeButNeverMoreThanTheWindowOpenedAt) {
    const struct {
        WindowSize opened;
        WindowSize least;
    } rows[] = {
        {{960, 720}, {320, 240}},
        {{800, 600}, {320, 240}},
        {{320, 240}, {320, 240}},
        // A screen the size of the page: the window opened at 266x200.
        {{266, 200}, {266, 200}},
        // A window opened narrow or low (a screen with panels) keeps the
        // other side.
        {{300, 700}, {300, 240}},
        {{1000, 210}, {320, 210}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(least_window(row.opened), row.least)
            << row.opened.width << "x" << row.opened.height;
    }
}

TEST(WindowWithinLargest, ShrinksOnlyTheSidesBeyondIt) {
    const WindowSize largest{1280, 1024};
    EXPECT_EQ(within({16384, 16384}, largest), (WindowSize{1280, 1024}));
    EXPECT_EQ(within({16384, 300}, largest), (WindowSize{1280, 300}));
    EXPECT_EQ(within({200, 9000}, largest), (WindowSize{200, 1024}));
    EXPECT_EQ(within({1280, 1024}, largest), (WindowSize{1280, 1024}));
    EXPECT_EQ(within({1, 1}, largest), (WindowSize{1, 1}));
}

}  // namespace
}  // namespace window
