// The bytes the terminal screen writes for its frames, on a pseudo-terminal.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/support/case_name.h"
#include "tests/support/sync_terminfo.h"
#include "tests/support/terminal_frame_floor.h"
#include "tests/support/terminal_on_pty.h"

namespace {

using terminal_floor::playback_page;
using terminal_floor::PLAYBACK_PAGES;

constexpr char BEGIN_UPDATE[] = "\033[?2026h";
constexpr char END_UPDATE[] = "\033[?2026l";
constexpr char BRAILLE_LEAD_BYTE = '\xe2';

std::size_t count(const std::string& bytes, const std::string& part) {
    std::size_t found = 0;
    for (std::size_t at = bytes.find(part); at != std::string::npos;
         at = bytes.find(part, at + 1)) {
        ++found;
    }
    return found;
}

// What a section writes outside its updates.
std::string outside_updates(const std::string& bytes) {
    std::string outside;
    std::size_t at = 0;
    for (;;) {
        const std::size_t begin = bytes.find(BEGIN_UPDATE, at);
        outside += bytes.substr(at, begin == std::string::npos ? std::string::npos : begin - at);
        if (begin == std::string::npos) return outside;
        const std::size_t end = bytes.find(END_UPDATE, begin);
        if (end == std::string::npos) return outside + "(an update never ended)";
        at = end + sizeof END_UPDATE - 1;
    }
}

// Playback's pages in turn, each frame a section of its own, then the last
// page once more, which changes nothing.
TerminalOutput playback_frames(const char* term, const char* terminfo, int frames) {
    return run_terminal_on_pty(80, 24, term, terminfo, [frames](Screen& screen, const auto& end) {
        for (int frame = 0; frame < frames; ++frame) {
            screen.present_page(playback_page(frame));
            end();
        }
        screen.present_page(playback_page(frames - 1));
    });
}

// On a terminal that advertises synchronized updates, every frame is one
// update, and nothing of the picture is drawn outside one.
TEST(TerminalFrames, EachFrameIsOneSynchronizedUpdate) {
    SKIP_WHERE_A_FORKED_CHILD_NEVER_RUNS();
    const SyncTerminfo terminfo;
    constexpr int FRAMES = 2 * PLAYBACK_PAGES;
    const TerminalOutput output = playback_frames(SyncTerminfo::TERM, terminfo.folder(), FRAMES);
    ASSERT_TRUE(output.ran);
    ASSERT_EQ(output.sections.size(), FRAMES + 1u) << "the last, unchanged, frame wrote something";
    for (std::size_t frame = 1; frame < FRAMES; ++frame) {
        const std::string& bytes = output.sections[frame];
        EXPECT_EQ(bytes.find(BEGIN_UPDATE), 0u) << "frame " << frame;
        EXPECT_EQ(bytes.size() - bytes.rfind(END_UPDATE), sizeof END_UPDATE - 1)
            << "frame " << frame;
        EXPECT_EQ(count(bytes, BEGIN_UPDATE), 1u) << "frame " << frame;
        EXPECT_EQ(count(bytes, END_UPDATE), 1u) << "frame " << frame;
    }
    // The first section also opens the full screen and clears it.
    EXPECT_EQ(outside_updates(output.sections[0]).find(BRAILLE_LEAD_BYTE), std::string::npos);
    EXPECT_EQ(count(output.sections[0], BEGIN_UPDATE), count(output.sections[0], END_UPDATE));
}

TEST(TerminalFrames, NoUpdatesWhereTheTerminalDoesNotAdvertiseThem) {
    SKIP_WHERE_A_FORKED_CHILD_NEVER_RUNS();
    const TerminalOutput output = playback_frames("xterm-256color", nullptr, PLAYBACK_PAGES);
    ASSERT_TRUE(output.ran);
    for (const std::string& bytes : output.sections) {
        EXPECT_EQ(count(bytes, "\033[?2026"), 0u);
    }
}

// A change that leaves every cell as it is writes nothing at all, not even
// an empty update on a terminal that brackets its frames.
struct UnchangedCase {
    const char* name;
    bool synchronized;
    // Shown by a plot onto the visual page, else as a whole-page change.
    bool plotted;
    // The change of `page`, which no cell shows.
    Page (*changed)(const Page& page);

    friend void PrintTo(const UnchangedCase& unchanged, std::ostream* out) {
        *out << unchanged.name;
    }
};

class UnchangedFrame : public ::testing::TestWithParam<UnchangedCase> {};

TEST_P(UnchangedFrame, WritesNothing) {
    SKIP_WHERE_A_FORKED_CHILD_NEVER_RUNS();
    const SyncTerminfo terminfo;
    const UnchangedCase& unchanged = GetParam();
    const Page& first = playback_page(0);
    const Page next = unchanged.changed(first);
    const terminal::BrailleEncoder encoder(80, 24);
    ASSERT_EQ(encoder.encode(next), encoder.encode(first)) << "the change shows in a cell";
    const TerminalOutput output = run_terminal_on_pty(
        80, 24, unchanged.synchronized ? SyncTerminfo::TERM : "xterm-256color",
        unchanged.synchronized ? terminfo.folder() : nullptr, [&](Screen& screen, const auto& end) {
            screen.present_page(first);
            end();
            if (unchanged.plotted) {
                screen.refresh_pixels(next);
            } else {
                screen.present_page(next);
            }
        });
    ASSERT_TRUE(output.ran);
    ASSERT_EQ(output.sections.size(), 2u);
    EXPECT_NE(output.sections[0].find(BRAILLE_LEAD_BYTE), std::string::npos)
        << "the first page drew no dots";
    EXPECT_EQ(output.sections[1], "");
}

Page same_page(const Page& page) {
    return page;
}

// A pixel lit beside a lit one of its colour, inside the same dot: at
// 80 x 24 cells a dot is 2.5 pixels wide, so pixels 5m and 5m + 1 of a row
// share one.
Page pixel_lit_in_a_lit_dot(const Page& page) {
    Page plotted = page;
    for (std::size_t i = 0; i + 1 < plotted.size(); i += 5) {
        if (plotted[i] != 0 && plotted[i + 1] == 0) {
            plotted[i + 1] = plotted[i];
            return plotted;
        }
    }
    ADD_FAILURE() << "no lit pixel to plot beside";
    return plotted;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, UnchangedFrame,
    ::testing::Values(UnchangedCase{"same_page_synchronized", true, false, same_page},
                      UnchangedCase{"same_page", false, false, same_page},
                      UnchangedCase{"same_page_plotted_synchronized", true, true, same_page},
                      UnchangedCase{"pixel_in_a_lit_dot_synchronized", true, true,
                                    pixel_lit_in_a_lit_dot}),
    CaseName{});

// Playback at 200 x 60 cells writes at most 1.3 times the floor of what must
// change from page to page.
TEST(TerminalFrames, PlaybackWritesLittleMoreThanWhatChanges) {
    SKIP_WHERE_A_FORKED_CHILD_NEVER_RUNS();
    constexpr int FRAMES = 2 * PLAYBACK_PAGES;
    const TerminalOutput output = run_terminal_on_pty(
        200, 60, "xterm-256color", nullptr, [](Screen& screen, const auto& end) {
            screen.present_page(playback_page(0));
            end();
            for (int frame = 1; frame <= FRAMES; ++frame) {
                screen.present_page(playback_page(frame));
            }
        });
    ASSERT_TRUE(output.ran);
    ASSERT_EQ(output.sections.size(), 2u);
    const double per_frame = static_cast<double>(output.sections[1].size()) / FRAMES;
    const double floor = terminal_floor::playback_floor(200, 60);
    EXPECT_GT(floor, 1000.0) << "the pages hardly differ: the floor tells nothing";
    EXPECT_LE(per_frame, 1.3 * floor) << per_frame << " bytes a frame, floor " << floor;
}

}  // namespace
