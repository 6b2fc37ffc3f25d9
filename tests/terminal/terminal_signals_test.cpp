#include "platform/terminal/terminal_signals.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <csignal>
#include <iterator>

#include "tests/support/case_name.h"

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

// Each test starts from the dispositions a shell gives a foreground job, so
// that it means the same under nohup or as a background job of a script,
// which start the test with SIGHUP or SIGINT ignored.
class TerminalSignalsTest : public ::testing::Test {
  protected:
    static constexpr int CONCERNED[] = {SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGWINCH, SIGCONT};
    void SetUp() override {
        for (std::size_t i = 0; i < std::size(CONCERNED); ++i) {
            struct sigaction default_action {};
            default_action.sa_handler = SIG_DFL;
            sigemptyset(&default_action.sa_mask);
            sigaction(CONCERNED[i], &default_action, &inherited_[i]);
        }
    }
    void TearDown() override {
        for (std::size_t i = 0; i < std::size(CONCERNED); ++i) {
            sigaction(CONCERNED[i], &inherited_[i], nullptr);
        }
    }

  private:
    struct sigaction inherited_[std::size(CONCERNED)]{};
};

struct SignalCase {
    const char* name;
    int signal_number;
};

class EndingSignal : public TerminalSignalsTest,
                     public ::testing::WithParamInterface<SignalCase> {};

// The signal ends nothing by itself: it is recorded, with the loop woken, for
// the loop to restore the terminal and end with 128 + its number.
TEST_P(EndingSignal, IsRecordedAndWakesTheLoop) {
    const int signal_number = GetParam().signal_number;
    TerminalSignals signals;
    EXPECT_EQ(signals.ending_signal(), 0);
    EXPECT_FALSE(readable(signals.wake_fd()));
    std::raise(signal_number);
    EXPECT_EQ(signals.ending_signal(), signal_number);
    EXPECT_TRUE(readable(signals.wake_fd()));
    signals.clear_wake();
    EXPECT_FALSE(readable(signals.wake_fd()));
    EXPECT_EQ(signals.ending_signal(), signal_number) << "an ending signal stays recorded";
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal,
                         ::testing::Values(SignalCase{"interrupt", SIGINT},
                                           SignalCase{"terminate", SIGTERM},
                                           SignalCase{"hang_up", SIGHUP}),
                         CaseName{});

TEST_F(TerminalSignalsTest, FirstEndingSignalWins) {
    TerminalSignals signals;
    std::raise(SIGTERM);
    std::raise(SIGINT);
    EXPECT_EQ(signals.ending_signal(), SIGTERM);
}

TEST_F(TerminalSignalsTest, SuspendResizeAndContinueAreTakenOncePerSignal) {
    TerminalSignals signals;
    EXPECT_FALSE(signals.take_suspend());
    EXPECT_FALSE(signals.take_resize());
    EXPECT_FALSE(signals.take_continue());
    std::raise(SIGTSTP);
    std::raise(SIGWINCH);
    std::raise(SIGCONT);
    EXPECT_TRUE(readable(signals.wake_fd()));
    EXPECT_TRUE(signals.take_suspend());
    EXPECT_FALSE(signals.take_suspend());
    EXPECT_TRUE(signals.take_resize());
    EXPECT_FALSE(signals.take_resize());
    EXPECT_TRUE(signals.take_continue());
    EXPECT_FALSE(signals.take_continue());
    EXPECT_EQ(signals.ending_signal(), 0) << "none ends the program";
}

// A continue concerns the picture alone: it is caught even where the job was
// started with it ignored.
TEST_F(TerminalSignalsTest, AContinueIsCaughtEvenWhenIgnoredAtStart) {
    const SignalDisposition ignored(SIGCONT, SIG_IGN);
    TerminalSignals signals;
    std::raise(SIGCONT);
    EXPECT_TRUE(signals.take_continue());
}

// A job started with SIGHUP ignored (nohup) must not end on a hang-up.
TEST_F(TerminalSignalsTest, SignalIgnoredAtStartStaysIgnored) {
    const SignalDisposition ignored(SIGHUP, SIG_IGN);
    TerminalSignals signals;
    EXPECT_EQ(handler_of(SIGHUP), SIG_IGN);
    std::raise(SIGHUP);
    EXPECT_EQ(signals.ending_signal(), 0);
}

TEST_F(TerminalSignalsTest, PreviousHandlersComeBack) {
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
TEST_F(TerminalSignalsTest, NewInstanceStartsClean) {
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
