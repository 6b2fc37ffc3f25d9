#include "platform/terminal/terminal_signals.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <csignal>

namespace terminal {
namespace {

bool readable(int fd) {
    pollfd watched{fd, POLLIN, 0};
    return poll(&watched, 1, 0) == 1 && (watched.revents & POLLIN) != 0;
}

// Sets a signal's handler for the length of a test and puts the old one back.
class SignalDisposition {
  public:
    SignalDisposition(int signal_number, void (*handler)(int)) : signal_number_(signal_number) {
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        sigaction(signal_number_, &action, &previous_);
    }
    ~SignalDisposition() { sigaction(signal_number_, &previous_, nullptr); }

  private:
    int signal_number_;
    struct sigaction previous_ {};
};

void (*handler_of(int signal_number))(int) {
    struct sigaction current {};
    sigaction(signal_number, nullptr, &current);
    return current.sa_handler;
}

class EndingSignal : public ::testing::TestWithParam<int> {};

// The signal ends nothing by itself: it is recorded, with the loop woken, for
// the loop to restore the terminal and end with 128 + its number.
TEST_P(EndingSignal, IsRecordedAndWakesTheLoop) {
    TerminalSignals signals;
    EXPECT_EQ(signals.ending_signal(), 0);
    EXPECT_FALSE(readable(signals.wake_fd()));
    std::raise(GetParam());
    EXPECT_EQ(signals.ending_signal(), GetParam());
    EXPECT_TRUE(readable(signals.wake_fd()));
    signals.clear_wake();
    EXPECT_FALSE(readable(signals.wake_fd()));
    EXPECT_EQ(signals.ending_signal(), GetParam()) << "an ending signal stays recorded";
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& instance) {
                             switch (instance.param) {
                                 case SIGINT:
                                     return "interrupt";
                                 case SIGTERM:
                                     return "terminate";
                                 default:
                                     return "hang_up";
                             }
                         });

TEST(TerminalSignalsTest, FirstEndingSignalWins) {
    TerminalSignals signals;
    std::raise(SIGTERM);
    std::raise(SIGINT);
    EXPECT_EQ(signals.ending_signal(), SIGTERM);
}

TEST(TerminalSignalsTest, SuspendAndResizeAreTakenOncePerSignal) {
    TerminalSignals signals;
    EXPECT_FALSE(signals.take_suspend());
    EXPECT_FALSE(signals.take_resize());
    std::raise(SIGTSTP);
    std::raise(SIGWINCH);
    EXPECT_TRUE(readable(signals.wake_fd()));
    EXPECT_TRUE(signals.take_suspend());
    EXPECT_FALSE(signals.take_suspend());
    EXPECT_TRUE(signals.take_resize());
    EXPECT_FALSE(signals.take_resize());
    EXPECT_EQ(signals.ending_signal(), 0) << "neither ends the program";
}

// A job started with SIGHUP ignored (nohup) must not end on a hang-up.
TEST(TerminalSignalsTest, SignalIgnoredAtStartStaysIgnored) {
    const SignalDisposition ignored(SIGHUP, SIG_IGN);
    TerminalSignals signals;
    EXPECT_EQ(handler_of(SIGHUP), SIG_IGN);
    std::raise(SIGHUP);
    EXPECT_EQ(signals.ending_signal(), 0);
}

TEST(TerminalSignalsTest, PreviousHandlersComeBack) {
    const SignalDisposition ignored(SIGTERM, SIG_IGN);
    const auto interrupt_before = handler_of(SIGINT);
    {
        TerminalSignals signals;
        EXPECT_NE(handler_of(SIGINT), interrupt_before);
    }
    EXPECT_EQ(handler_of(SIGINT), interrupt_before);
    EXPECT_EQ(handler_of(SIGTERM), SIG_IGN);
}

// Each instance starts with nothing recorded, whatever an earlier one saw.
TEST(TerminalSignalsTest, NewInstanceStartsClean) {
    {
        TerminalSignals earlier;
        std::raise(SIGINT);
        std::raise(SIGTSTP);
    }
    TerminalSignals signals;
    EXPECT_EQ(signals.ending_signal(), 0);
    EXPECT_FALSE(signals.take_suspend());
    EXPECT_FALSE(readable(signals.wake_fd()));
}

}  // namespace
}  // namespace terminal
