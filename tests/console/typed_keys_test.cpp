#include "platform/console/typed_keys.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <iterator>
#include <stdexcept>

#include "tests/support/case_name.h"
#include "tests/support/forked_child.h"

namespace {

using console::TypedKeys;

// A pseudo-terminal standing for the terminal on standard input, in the
// line settings a shell leaves: canonical, with echo.
class PseudoTerminal : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(openpty(&controller_, &terminal_, nullptr, nullptr, nullptr), 0);
        ASSERT_EQ(tcgetattr(terminal_, &before_), 0);
        ASSERT_TRUE(before_.c_lflag & ICANON);
        ASSERT_TRUE(before_.c_lflag & ECHO);
    }
    void TearDown() override {
        close(controller_);
        close(terminal_);
    }
    void type(const char* bytes) {
        ASSERT_EQ(write(controller_, bytes, strlen(bytes)), static_cast<ssize_t>(strlen(bytes)));
    }
    bool settings_as_before() const {
        termios now{};
        tcgetattr(terminal_, &now);
        return now.c_lflag == before_.c_lflag && now.c_cc[VMIN] == before_.c_cc[VMIN];
    }
    termios line_settings() const {
        termios now{};
        tcgetattr(terminal_, &now);
        return now;
    }

    int controller_ = -1;
    int terminal_ = -1;
    termios before_{};
};

TEST_F(PseudoTerminal, PollsTakeTheKeysTypedOnTheScreenInOrder) {
    TypedKeys keys(terminal_);
    ASSERT_NE(keys.typed_keys(), nullptr);
    int answers = 0;
    const auto screen_types = [&] {
        // The screen puts what was typed into the buffer while it answers.
        if (++answers == 1) keys.typed_keys()->push(KeyString::extended(keys::SCAN_LEFT));
    };
    EXPECT_EQ(keys.poll(screen_types), KeyString::extended(keys::SCAN_LEFT));
    EXPECT_EQ(keys.poll(screen_types), KeyString{});
    EXPECT_EQ(answers, 2);
}

// One raw key: taken without waiting for a line, and the line settings back
// as they were.
TEST_F(PseudoTerminal, TheFatalWaitTakesOneRawKeyAndRestoresTheLine) {
    TypedKeys keys(terminal_, std::chrono::milliseconds(1));
    bool raw_while_waiting = false;
    int answers = 0;
    keys.wait_for_any_key([&] {
        if (++answers == 1) {
            const termios now = line_settings();
            raw_while_waiting = (now.c_lflag & (ICANON | ECHO)) == 0;
            type("k");  // no newline: only a raw read returns on it
        }
    });
    EXPECT_TRUE(raw_while_waiting);
    EXPECT_TRUE(settings_as_before());
}

// While the job is stopped (Ctrl+Z) a shell puts its own line settings back,
// and `fg` leaves them: the continue brings the raw line back, so that one
// key, without a newline, still ends the wait.
TEST_F(PseudoTerminal, AContinueAfterAStopBringsTheRawLineBack) {
    TypedKeys keys(terminal_, std::chrono::milliseconds(1));
    bool raw_again = false;
    int answers = 0;
    keys.wait_for_any_key([&] {
        if (++answers != 1) return;
        ASSERT_EQ(tcsetattr(terminal_, TCSANOW, &before_), 0);
        raise(SIGCONT);
        raw_again = (line_settings().c_lflag & (ICANON | ECHO)) == 0;
        type("k\n");  // ends a wait in either line settings
    });
    EXPECT_TRUE(raw_again);
    EXPECT_TRUE(settings_as_before());
}

// The screen's events may end the wait by an exception (a closed window, a
// signal): the line settings come back all the same.
TEST_F(PseudoTerminal, TheLineIsRestoredWhenTheWaitEndsByAnException) {
    TypedKeys keys(terminal_, std::chrono::milliseconds(1));
    EXPECT_THROW(keys.wait_for_any_key([] { throw std::runtime_error("window closed"); }),
                 std::runtime_error);
    EXPECT_TRUE(settings_as_before());
}

// The wait in a child process, so that a signal ends only the child, with
// `signal_number` at its default action whatever the test inherited (nohup
// ignores SIGHUP); its way of ending, as waitpid gives it.
template <class Answer>
int wait_in_child(int terminal_fd, int signal_number, Answer answer) {
    const pid_t child = fork();
    if (child == 0) {
        signal(signal_number, SIG_DFL);
        TypedKeys keys(terminal_fd, std::chrono::milliseconds(1));
        int answers = 0;
        keys.wait_for_any_key([&] { answer(++answers); });
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

struct SignalCase {
    const char* name;
    int signal_number;
};

class SignalDuringTheWait : public PseudoTerminal,
                            public ::testing::WithParamInterface<SignalCase> {};

// A signal that would end the process as it is puts the line back first, and
// the process still ends by that signal.
TEST_P(SignalDuringTheWait, RestoresTheLineAndEndsByTheSignal) {
    SKIP_WHERE_A_FORKED_CHILD_NEVER_RUNS();
    const int signal_number = GetParam().signal_number;
    const int status = wait_in_child(terminal_, signal_number, [&](int) { raise(signal_number); });
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child exited with " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signal_number);
    EXPECT_TRUE(settings_as_before());
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SignalDuringTheWait,
    ::testing::Values(SignalCase{"interrupt", SIGINT}, SignalCase{"terminate", SIGTERM},
                      SignalCase{"hang_up", SIGHUP}, SignalCase{"quit", SIGQUIT},
                      SignalCase{"pipe", SIGPIPE}, SignalCase{"user_1", SIGUSR1},
                      SignalCase{"segmentation_fault", SIGSEGV}, SignalCase{"abort", SIGABRT},
                      SignalCase{"real_time_first", SIGRTMIN}),
    CaseName{});

volatile std::sig_atomic_t handled = 0;
void note_signal(int) {
    handled = 1;
}

// A signal the screen catches is the screen's: its handler runs, the wait
// goes on, and the handler is in place after the wait. An ignored one stays
// ignored. The child exits 0 when all of that held.
TEST_F(PseudoTerminal, CaughtAndIgnoredSignalsAreLeftAsTheyWere) {
    SKIP_WHERE_A_FORKED_CHILD_NEVER_RUNS();
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGUSR1, note_signal);
        signal(SIGPIPE, SIG_IGN);
        TypedKeys keys(terminal_, std::chrono::milliseconds(1));
        int answers = 0;
        keys.wait_for_any_key([&] {
            if (++answers == 1) {
                raise(SIGUSR1);
                raise(SIGPIPE);
                type("k");
            }
        });
        struct sigaction after {};
        sigaction(SIGUSR1, nullptr, &after);
        _exit(handled == 1 && after.sa_handler == note_signal ? 0 : 10);
    }
    int second = 0;
    waitpid(child, &second, 0);
    ASSERT_TRUE(WIFEXITED(second)) << "ended by signal " << WTERMSIG(second);
    EXPECT_EQ(WEXITSTATUS(second), 0);
    EXPECT_TRUE(settings_as_before());
}

// After the wait every signal has the disposition it had before: the wait's
// handlers are gone with the wait.
TEST_F(PseudoTerminal, DispositionsComeBackAfterTheWait) {
    const int SIGNALS[] = {SIGQUIT, SIGUSR1, SIGSEGV, SIGRTMAX, SIGCONT};
    struct sigaction before[std::size(SIGNALS)]{};
    for (std::size_t i = 0; i < std::size(SIGNALS); ++i) sigaction(SIGNALS[i], nullptr, &before[i]);
    TypedKeys keys(terminal_, std::chrono::milliseconds(1));
    bool caught_while_waiting = false;
    int answers = 0;
    keys.wait_for_any_key([&] {
        if (++answers > 1) return;
        struct sigaction now {};
        sigaction(SIGQUIT, nullptr, &now);
        caught_while_waiting = now.sa_handler != before[0].sa_handler;
        type("k");
    });
    EXPECT_TRUE(caught_while_waiting);
    for (std::size_t i = 0; i < std::size(SIGNALS); ++i) {
        struct sigaction now {};
        sigaction(SIGNALS[i], nullptr, &now);
        EXPECT_EQ(now.sa_handler, before[i].sa_handler) << "signal " << SIGNALS[i];
    }
}

}  // namespace
