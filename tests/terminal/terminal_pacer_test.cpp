#include "platform/terminal/terminal_pacer.h"

#include <gtest/gtest.h>

namespace {

using std::chrono::milliseconds;
using Clock = TerminalPacer::Clock;

constexpr auto PERIOD = milliseconds(16);

// A presenter that asks for a slot and shows its change there, at times the
// test chooses.
struct Presenter {
    TerminalPacer pacer{PERIOD};
    Clock::time_point start = Clock::time_point{} + std::chrono::hours(1);

    Clock::time_point present_at(Clock::duration now) {
        const auto slot = pacer.next_slot(start + now);
        pacer.shown_in(slot);
        return slot;
    }
    Clock::duration offset(Clock::time_point slot) const { return slot - start; }
};

TEST(TerminalPacerTest, FirstChangeGoesOutAtOnce) {
    Presenter presenter;
    EXPECT_EQ(presenter.offset(presenter.present_at(milliseconds(3))), milliseconds(3));
}

TEST(TerminalPacerTest, ChangeSoonAfterAnotherWaitsOutTheFrame) {
    Presenter presenter;
    presenter.present_at(milliseconds(0));
    EXPECT_EQ(presenter.offset(presenter.present_at(milliseconds(5))), PERIOD);
}

// Changes made faster than the terminal is paced each get one frame, with no
// drift over a long run: 100 changes take exactly 99 frames.
TEST(TerminalPacerTest, BackToBackChangesGetOneFrameEach) {
    Presenter presenter;
    auto slot = presenter.present_at(milliseconds(0));
    for (int change = 1; change < 100; ++change) {
        const auto previous = slot;
        slot = presenter.present_at(presenter.offset(slot) + milliseconds(1));
        EXPECT_EQ(slot - previous, PERIOD) << "change " << change;
    }
    EXPECT_EQ(presenter.offset(slot), 99 * PERIOD);
}

// A change after a pause goes out at once; the next one still waits a whole
// frame rather than hurrying to make up for the pause.
TEST(TerminalPacerTest, PauseIsNotMadeUpByShorterFrames) {
    Presenter presenter;
    presenter.present_at(milliseconds(0));
    EXPECT_EQ(presenter.offset(presenter.present_at(milliseconds(100))), milliseconds(100));
    EXPECT_EQ(presenter.offset(presenter.present_at(milliseconds(101))), milliseconds(116));
}

TEST(TerminalPacerTest, ChangeExactlyOneFrameLaterGoesOutAtOnce) {
    Presenter presenter;
    presenter.present_at(milliseconds(0));
    EXPECT_EQ(presenter.offset(presenter.present_at(PERIOD)), PERIOD);
}

}  // namespace
