/*
 * Feeds pages and their stays, counted in refreshes, to a recording that writes into memory, then
 * reads the finished APNG back and compares its delays, play count and pictures. RecordedRun does
 * the feeding: pages go in through show or cycle, and written then finishes the recording before
 * its bytes are read. The whole recordings check the stays and the cut at the length. The loop
 * recordings check which six pages are kept and when finishing throws because there is no cycle.
 */
#include "platform/recorder/recording.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/recorder/apng_reader.h"
#include "tests/recorder/recorded_pages.h"

namespace {

using recorder::NoCycle;
using recorder::PAGE_AS_IT_IS;
using recorder::Recording;
using recorder::RecordingChoice;

// Page n of a cycle: a dot of its own.
Page numbered(int n) {
    return page_with({{10 * n, 20, 9}});
}

RecordingChoice choice(long length, bool loop) {
    RecordingChoice choice;
    choice.scale = PAGE_AS_IT_IS;
    choice.length = length;
    choice.loop = loop;
    return choice;
}

struct Written {
    ApngFile file;
    std::vector<std::vector<std::uint8_t>> pictures;
};

// A run of pages through a recording, as the device gives them to it.
class RecordedRun {
  public:
    explicit RecordedRun(const RecordingChoice& choice) : recording_(choice, out_) {}

    // The order matters: page_stayed gives the stay of the page handed over just before it.
    void show(const Page& page, long refreshes) {
        recording_.page_shown(page);
        recording_.page_stayed(refreshes);
    }
    // Six pages, each for `refreshes`.
    void cycle(long refreshes) {
        for (int n = 1; n <= 6; ++n) show(numbered(n), refreshes);
    }
    Recording& recording() { return recording_; }

    // Call it once, after the last page. finish comes first because the bytes are read as a
    // complete file; if it throws NoCycle, nothing is read.
    Written written() {
        recording_.finish();
        Written written;
        ComposedPictures composed;
        written.file = read_apng(out_.bytes(), composed.visitor());
        written.pictures = std::move(composed.pictures);
        return written;
    }

  private:
    // Has to stay declared before recording_, whose constructor is given it. It is then also
    // destroyed after recording_.
    recorder::MemoryBytes out_;
    Recording recording_;
};

std::vector<int> delays(const ApngFile& file) {
    std::vector<int> found;
    for (const ApngFrame& frame : file.frames) found.push_back(frame.delay_numerator);
    return found;
}

TEST(WholeRecording, EveryPageForItsStayPlayedOnce) {
    RecordedRun run(choice(RecordingChoice::DEFAULT_LENGTH, false));
    run.show(Page{}, 2);
    run.show(numbered(1), 1);
    run.show(numbered(2), 4);
    const Written written = run.written();
    ASSERT_EQ(written.file.error, "");
    EXPECT_EQ(delays(written.file), (std::vector<int>{2, 1, 4}));
    EXPECT_EQ(written.file.plays, 1u);
    EXPECT_EQ(where_picture_differs(written.pictures[2], numbered(2), PAGE_AS_IT_IS), "");
}

TEST(WholeRecording, EndsAtItsLengthWithTheLastStayCut) {
    RecordedRun run(choice(10, false));
    run.show(Page{}, 4);
    EXPECT_FALSE(run.recording().has_its_length());
    // 4 + 9 = 13 passes the length of 10, so this page keeps only 6 of its 9 refreshes.
    run.show(numbered(1), 9);
    EXPECT_TRUE(run.recording().has_its_length());
    // Comes after the length is reached and adds no frame: the delays below end with the cut page.
    run.show(numbered(2), 1);
    const Written written = run.written();
    ASSERT_EQ(written.file.error, "");
    EXPECT_EQ(delays(written.file), (std::vector<int>{4, 6}));
}

TEST(LoopRecording, IsTheLastCycleShownTwicePlayedForEver) {
    RecordedRun run(choice(RecordingChoice::DEFAULT_LENGTH, true));
    // The drawing and a slower playback before it: not in the loop.
    run.show(Page{}, 3);
    run.show(numbered(7), 1);
    // The same six pages as in the loop but at 2 refreshes each. If they were taken for the cycle,
    // the delays below would be 2.
    run.cycle(2);
    run.cycle(1);
    run.cycle(1);
    // The last page, whose stay the end cut short.
    run.show(numbered(1), 1);
    const Written written = run.written();
    ASSERT_EQ(written.file.error, "");
    EXPECT_EQ(written.file.plays, 0u);
    EXPECT_EQ(delays(written.file), (std::vector<int>{1, 1, 1, 1, 1, 1}));
    ASSERT_EQ(written.pictures.size(), 6u);
    for (int n = 1; n <= 6; ++n) {
        EXPECT_EQ(where_picture_differs(written.pictures[static_cast<std::size_t>(n - 1)],
                                        numbered(n), PAGE_AS_IT_IS),
                  "")
            << "page " << n;
    }
}

TEST(LoopRecording, PagesAlikeInACycleMakeOneFrame) {
    RecordedRun run(choice(RecordingChoice::DEFAULT_LENGTH, true));
    // Each cycle is one page with a dot and five blank ones. The blank ones join into a single
    // frame of 5 x 2 = 10 refreshes, so six pages give two frames.
    for (int twice = 0; twice < 2; ++twice) {
        run.show(numbered(1), 2);
        for (int n = 0; n < 5; ++n) run.show(Page{}, 2);
    }
    run.show(numbered(1), 1);
    const Written written = run.written();
    ASSERT_EQ(written.file.error, "");
    EXPECT_EQ(delays(written.file), (std::vector<int>{2, 10}));
}

TEST(LoopRecording, LeavesOutTheLastPageWhoseStayWasCut) {
    // The length cuts the page after two whole cycles.
    RecordedRun run(choice(12 + 1, true));
    run.cycle(1);
    run.cycle(1);
    run.show(numbered(1), 5);
    EXPECT_TRUE(run.recording().has_its_length());
    EXPECT_EQ(delays(run.written().file), (std::vector<int>{1, 1, 1, 1, 1, 1}));
}

TEST(LoopRecording, NeedsTheCycleTwiceAtOneSpeed) {
    // The pages repeat but their stays do not: 1 refresh in the first cycle, 2 in the second.
    RecordedRun slowed(choice(RecordingChoice::DEFAULT_LENGTH, true));
    slowed.cycle(1);
    slowed.cycle(2);
    slowed.show(numbered(1), 2);
    EXPECT_THROW(slowed.recording().finish(), NoCycle);

    // Leaving out the last of these 12 pages leaves 11, one short of two cycles.
    RecordedRun short_run(choice(RecordingChoice::DEFAULT_LENGTH, true));
    short_run.cycle(1);
    short_run.cycle(1);
    // The second cycle's last page is the run's last: its stay may be cut.
    EXPECT_THROW(short_run.recording().finish(), NoCycle);

    // There are enough pages here, 13, but no two are alike, so nothing repeats.
    RecordedRun drawing(choice(RecordingChoice::DEFAULT_LENGTH, true));
    for (int n = 1; n <= 13; ++n) drawing.show(numbered(n), 1);
    EXPECT_THROW(drawing.recording().finish(), NoCycle);
}

}  // namespace
