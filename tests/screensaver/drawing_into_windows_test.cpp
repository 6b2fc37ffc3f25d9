// The hack's device drawing into windows of a private X server: where the
// picture goes at each size, in what colours, the pages it keeps finished,
// a window resized, destroyed or lost with its server, and what opening it
// refuses. The window's pixels are read back from the server.
//
// GoogleTest comes before Xlib, whose macros (None) its names would meet.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/core/illegal_function_call.h"
#include "platform/core/virtual_clock.h"
#include "platform/screensaver/hack_device.h"
#include "tests/screensaver/private_x_server.h"
#include "tests/screensaver/test_window.h"
#include "tests/support/case_name.h"

namespace {

using screensaver::HackDevice;
using screensaver::HackWindow;

constexpr Rgb8 BLACK{0, 0, 0};
constexpr Rgb8 LIGHT_BLUE{85, 85, 255};
constexpr Rgb8 RED{170, 0, 0};
constexpr Rgb8 LIGHT_GREEN{85, 255, 85};

Page filled(std::uint8_t attribute) {
    Page page;
    page.fill(attribute);
    return page;
}

// Attribute `left` in the left half, `right` in the right.
Page halves(std::uint8_t left, std::uint8_t right) {
    Page page;
    for (std::size_t i = 0; i < page.size(); ++i) {
        page[i] = (i % SCREEN_WIDTH) < SCREEN_WIDTH / 2 ? left : right;
    }
    return page;
}

// A page of its own for each number: one dot moved along the top row.
Page numbered(int number) {
    Page page = filled(0);
    page[static_cast<std::size_t>(number)] = 9;
    return page;
}

std::unique_ptr<HackDevice> open_device(Window window) {
    auto opening = HackDevice::open(HackWindow{static_cast<std::uint32_t>(window), "the window"});
    if (auto* why = std::get_if<std::string>(&opening)) {
        ADD_FAILURE() << *why;
        return nullptr;
    }
    return std::move(std::get<std::unique_ptr<HackDevice>>(opening));
}

void show(HackDevice& device, const Page& page) {
    ASSERT_EQ(device.stage_page(page), Showing::on_the_beat);
    device.show_staged();
}

// The places of the window that do not show `inside` within `rect` and black
// outside it: none when the picture is exactly there.
std::string misplaced(const TestWindow::Picture& picture, const PixelRect& rect, Rgb8 inside) {
    if (picture.rgb.size() != std::size_t(picture.width) * std::size_t(picture.height)) {
        return "the window's pixels could not be read";
    }
    int wrong = 0;
    std::ostringstream first;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const bool in =
                x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
            const Rgb8 seen = picture.at(x, y);
            if (seen == (in ? inside : BLACK)) continue;
            if (wrong++ == 0) {
                first << " first at " << x << "," << y << ": " << int(seen[0]) << ","
                      << int(seen[1]) << "," << int(seen[2]);
            }
        }
    }
    return wrong == 0 ? "" : std::to_string(wrong) + " pixels wrong;" + first.str();
}

class HackDeviceOnAServer : public ::testing::Test {
  protected:
    void SetUp() override {
        if (server.name().empty()) GTEST_SKIP() << "Xvfb did not start";
    }
    PrivateXServer server;
};

struct LayoutCase {
    const char* name;
    int width;
    int height;
    // Where the 4:3 picture goes: all light blue for a page of dots.
    PixelRect picture;
};

class PictureLayoutInAWindow : public HackDeviceOnAServer,
                               public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(PictureLayoutInAWindow, TheLargest4To3PictureCentredTheRestBlack) {
    const LayoutCase& c = GetParam();
    TestWindow window(c.width, c.height);
    ASSERT_TRUE(window.made());
    auto device = open_device(window.id());
    ASSERT_NE(device, nullptr);
    show(*device, filled(9));
    EXPECT_EQ(misplaced(window.picture(), c.picture, LIGHT_BLUE), "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, PictureLayoutInAWindow,
                         ::testing::Values(LayoutCase{"exactly_4_to_3", 640, 480, {0, 0, 640, 480}},
                                           LayoutCase{"wide", 1000, 600, {100, 0, 800, 600}},
                                           LayoutCase{"tall", 400, 500, {0, 100, 400, 300}},
                                           // 266.67 wide, rounded down; the odd spare pixel right.
                                           LayoutCase{
                                               "an_odd_spare_pixel", 301, 200, {17, 0, 266, 200}},
                                           // A settings dialog's small preview.
                                           LayoutCase{"a_preview", 213, 160, {0, 0, 213, 159}},
                                           LayoutCase{"a_single_pixel", 1, 1, {0, 0, 1, 1}}),
                         CaseName{});

TEST_F(HackDeviceOnAServer, ColoursAreThePalettesInTheirPlaces) {
    TestWindow window(640, 480);
    auto device = open_device(window.id());
    ASSERT_NE(device, nullptr);
    show(*device, halves(4, 10));
    // Twice the page across, 2.4 times down: each half far from the edge
    // between them is its colour alone.
    const auto picture = window.picture();
    for (const int y : {0, 100, 239, 479}) {
        EXPECT_EQ(picture.at(0, y), RED) << "row " << y;
        EXPECT_EQ(picture.at(317, y), RED) << "row " << y;
        EXPECT_EQ(picture.at(322, y), LIGHT_GREEN) << "row " << y;
        EXPECT_EQ(picture.at(639, y), LIGHT_GREEN) << "row " << y;
    }
}

TEST_F(HackDeviceOnAServer, APageShownAgainComesFromTheOneKeptFinished) {
    TestWindow window(640, 480);
    auto device = open_device(window.id());
    ASSERT_NE(device, nullptr);
    show(*device, filled(9));
    show(*device, filled(4));
    show(*device, filled(9));
    EXPECT_EQ(device->kept_pages(), 2u);
    EXPECT_EQ(misplaced(window.picture(), {0, 0, 640, 480}, LIGHT_BLUE), "")
        << "the kept page is the one shown again";
    // Playback's six pages and the one being drawn stay kept; the oldest
    // makes room for more.
    for (int i = 0; i < 10; ++i) show(*device, numbered(i));
    EXPECT_EQ(device->kept_pages(), 7u);
}

TEST_F(HackDeviceOnAServer, TheWindowResizedShowsThePictureAtItsNewSize) {
    TestWindow window(640, 480);
    auto device = open_device(window.id());
    ASSERT_NE(device, nullptr);
    show(*device, filled(9));
    window.resize(320, 480);
    VirtualClock clock;
    device->handle_events(clock.now(), EventScope::no_input, nullptr);
    EXPECT_EQ(misplaced(window.picture(), {0, 120, 320, 240}, LIGHT_BLUE), "");
    EXPECT_EQ(device->kept_pages(), 1u) << "pages finished at the old size are forgotten";
}

// A page staged waits for its beat: a window that needs drawing again
// meanwhile gets the page still on screen.
TEST_F(HackDeviceOnAServer, AResizeBeforeTheBeatRedrawsThePageOnScreen) {
    TestWindow window(640, 480);
    auto device = open_device(window.id());
    ASSERT_NE(device, nullptr);
    show(*device, filled(9));
    ASSERT_EQ(device->stage_page(halves(4, 4)), Showing::on_the_beat);
    window.resize(320, 480);
    VirtualClock clock;
    device->handle_events(clock.now(), EventScope::no_input, nullptr);
    EXPECT_EQ(misplaced(window.picture(), {0, 120, 320, 240}, LIGHT_BLUE), "");
    device->show_staged();
    EXPECT_EQ(misplaced(window.picture(), {0, 120, 320, 240}, RED), "");
}

TEST_F(HackDeviceOnAServer, TheWindowDestroyedEndsItWithWhatWentAway) {
    TestWindow window(320, 240);
    auto device = open_device(window.id());
    ASSERT_NE(device, nullptr);
    show(*device, filled(9));
    window.destroy();
    VirtualClock clock;
    try {
        device->handle_events(clock.now(), EventScope::all, nullptr);
        FAIL() << "the window's end went unnoticed";
    } catch (const IllegalFunctionCall& failure) {
        EXPECT_EQ(failure.place(), "in the screensaver: the window went away");
    }
    EXPECT_EQ(device->wait_for_events(clock.now(), clock.now() + std::chrono::seconds(5),
                                      EventScope::all),
              EventWait::display_gone)
        << "nothing is waited for";
}

TEST_F(HackDeviceOnAServer, TheServerGoneEndsItWithTheDisplaysName) {
    TestWindow window(320, 240);
    auto device = open_device(window.id());
    ASSERT_NE(device, nullptr);
    show(*device, filled(9));
    const std::string name = server.name();
    server.kill();
    VirtualClock clock;
    try {
        // The wait finds the connection closed, and the handling after it
        // reads that.
        device->wait_for_events(clock.now(), clock.now() + std::chrono::seconds(5),
                                EventScope::all);
        device->handle_events(clock.now(), EventScope::all, nullptr);
        show(*device, filled(4));
        FAIL() << "the server's end went unnoticed";
    } catch (const IllegalFunctionCall& failure) {
        EXPECT_EQ(failure.place(), "in the screensaver: the display " + name + " went away");
    }
    // Found again, nothing sent on the dead connection; closing does not
    // crash.
    EXPECT_THROW(device->stage_page(filled(4)), IllegalFunctionCall);
    device.reset();
}

// Shared memory segments this process made, as the kernel lists them.
int segments_made_here() {
    std::ifstream list("/proc/sysvipc/shm");
    std::string header;
    std::getline(list, header);
    int count = 0;
    for (std::string line; std::getline(list, line);) {
        std::istringstream fields(line);
        long key, shmid, perms, size, cpid;
        if (fields >> key >> shmid >> perms >> size >> cpid && cpid == getpid()) ++count;
    }
    return count;
}

TEST_F(HackDeviceOnAServer, ThePictureGoesThroughSharedMemoryThatGoesWithIt) {
    const int before = segments_made_here();
    {
        TestWindow window(320, 240);
        auto device = open_device(window.id());
        ASSERT_NE(device, nullptr);
        show(*device, filled(9));
        EXPECT_TRUE(device->shares_memory());
        EXPECT_EQ(segments_made_here(), before + 1);
    }
    EXPECT_EQ(segments_made_here(), before) << "the segment outlived the device";
}

TEST(HackDeviceWithoutSharedMemory, SendsThePictureThroughTheConnection) {
    PrivateXServer server({"-screen", "0", "1280x1024x24", "-extension", "MIT-SHM"});
    if (server.name().empty()) GTEST_SKIP() << "Xvfb did not start";
    TestWindow window(1000, 600);
    auto device = open_device(window.id());
    ASSERT_NE(device, nullptr);
    show(*device, filled(9));
    EXPECT_FALSE(device->shares_memory());
    EXPECT_EQ(misplaced(window.picture(), {100, 0, 800, 600}, LIGHT_BLUE), "");
}

std::string refusal(const HackWindow& window) {
    auto opening = HackDevice::open(window);
    if (auto* why = std::get_if<std::string>(&opening)) return *why;
    return "(opened)";
}

TEST_F(HackDeviceOnAServer, AWindowThatIsNotThereIsSaidSo) {
    EXPECT_EQ(refusal({0x1234567, "the window 0x1234567"}),
              "in the screensaver: the window 0x1234567 is not on " + server.name());
}

TEST(HackDeviceOpening, WithoutADisplayItSaysSo) {
    const SavedEnvironment no_display{"DISPLAY"};
    EXPECT_EQ(refusal({0, "the root window"}), "in the screensaver: no display");
}

TEST(HackDeviceOpening, AScreenOfOtherColoursIsRefused) {
    PrivateXServer server({"-screen", "0", "640x480x16"});
    if (server.name().empty()) GTEST_SKIP() << "Xvfb did not start";
    EXPECT_EQ(refusal({0, "the root window"}),
              "in the screensaver: the root window is not of 24-bit colour");
}

}  // namespace
