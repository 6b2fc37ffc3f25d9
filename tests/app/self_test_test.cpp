#include "app/self_test/self_test.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "app/self_test/pinned_pages.h"
#include "platform/memory/page_digest.h"
#include "tests/support/case_name.h"
#include "tests/support/drawing_facts.h"

namespace {

// The program's own run, once for every case.
const self_test::Outcome& real_outcome() {
    static const self_test::Outcome outcome = self_test::run_in_memory();
    return outcome;
}

TEST(SelfTest, TheProgramsOwnRunIsThePinnedOne) {
    const self_test::Outcome& outcome = real_outcome();
    EXPECT_EQ(outcome.drawing_polls, DRAWING_POLLS);
    ASSERT_EQ(outcome.pages.size(), 6u);
    ASSERT_EQ(outcome.frame_digests.size(), 6u);
    const self_test::Verdict verdict = self_test::judge(outcome);
    EXPECT_TRUE(verdict.passed);
    EXPECT_EQ(verdict.line,
              "the drawing's pages 1 to 6 and a cycle of playback are the pinned ones");
}

// The playback cycles through the six pages in turn, from where the drawing
// left the page cursor.
TEST(SelfTest, ThePlaybackShowsEachPageOnceInTurn) {
    const self_test::Outcome& outcome = real_outcome();
    ASSERT_EQ(outcome.frame_digests.size(), 6u);
    std::size_t first = 6;
    for (std::size_t i = 0; i < 6; ++i) {
        if (PINNED_PAGES[i].digest == outcome.frame_digests[0]) first = i;
    }
    ASSERT_LT(first, 6u) << "the first frame shows none of the pages";
    for (std::size_t frame = 0; frame < 6; ++frame) {
        EXPECT_EQ(outcome.frame_digests[frame], PINNED_PAGES[(first + frame) % 6].digest)
            << "frame " << frame + 1;
    }
}

std::string hex(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// The pinned page a frame's digest is, 0 if none.
int page_shown(std::uint64_t digest) {
    for (const PinnedPage& pinned : PINNED_PAGES) {
        if (pinned.digest == digest) return pinned.page;
    }
    return 0;
}

// A fault made in the program's own outcome, and the line that must name it,
// given the outcome with the fault.
struct FaultCase {
    std::string name;
    std::function<void(self_test::Outcome&)> fault;
    std::function<std::string(const self_test::Outcome&)> line;
};

void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.name;
}

class SelfTestFault : public ::testing::TestWithParam<FaultCase> {};

// A run that is not the pinned one fails, naming the first thing that
// differs.
TEST_P(SelfTestFault, FailsNamingTheFirstDifference) {
    self_test::Outcome outcome = real_outcome();
    GetParam().fault(outcome);
    const self_test::Verdict verdict = self_test::judge(outcome);
    EXPECT_FALSE(verdict.passed);
    EXPECT_EQ(verdict.line, GetParam().line(outcome));
}

// One more dot at the top left corner, which no spindle reaches.
void extra_dot(Page& page) {
    page[0] = 9;
}

std::string page_3_differs(const self_test::Outcome& o) {
    return "page 3 differs: digest " + hex(memory::page_digest(o.pages[2])) +
           " with 1174 pixels lit, pinned 46c764975c8d51c6 with 1173";
}

const FaultCase FAULT_CASES[] = {
    {"a_dot_more_on_page_3", [](self_test::Outcome& o) { extra_dot(o.pages[2]); }, page_3_differs},
    {"pages_3_and_5_differ",
     [](self_test::Outcome& o) {
         extra_dot(o.pages[4]);
         extra_dot(o.pages[2]);
     },
     page_3_differs},
    {"a_page_missing", [](self_test::Outcome& o) { o.pages.pop_back(); },
     [](const self_test::Outcome&) -> std::string { return "page 6 was not drawn"; }},
    {"a_page_step_more", [](self_test::Outcome& o) { ++o.drawing_polls; },
     [](const self_test::Outcome&) -> std::string {
         return "the drawing took 2473 page steps, pinned 2472";
     }},
    {"a_frame_short", [](self_test::Outcome& o) { o.frame_digests.pop_back(); },
     [](const self_test::Outcome&) -> std::string {
         return "the playback showed 5 frames, not a cycle of 6";
     }},
    // Frame 2 then shows the page after the one it should.
    {"two_frames_swapped",
     [](self_test::Outcome& o) { std::swap(o.frame_digests[1], o.frame_digests[2]); },
     [](const self_test::Outcome& o) {
         return "playback frame 2 differs: it showed " + hex(o.frame_digests[1]) + ", not page " +
                std::to_string(page_shown(o.frame_digests[2]));
     }},
    {"a_frame_of_no_page", [](self_test::Outcome& o) { o.frame_digests[0] = 0x1234; },
     [](const self_test::Outcome&) -> std::string {
         return "playback frame 1 differs: it showed 0000000000001234, none of the pinned "
                "pages";
     }},
};

INSTANTIATE_TEST_SUITE_P(Faults, SelfTestFault, ::testing::ValuesIn(FAULT_CASES), CaseName{});

}  // namespace
