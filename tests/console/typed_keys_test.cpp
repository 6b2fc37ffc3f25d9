#include "platform/console/typed_keys.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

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

// The screen's events may end the wait by an exception (a closed window, a
// signal): the line settings come back all the same.
TEST_F(PseudoTerminal, TheLineIsRestoredWhenTheWaitEndsByAnException) {
    TypedKeys keys(terminal_, std::chrono::milliseconds(1));
    EXPECT_THROW(keys.wait_for_any_key([] { throw std::runtime_error("window closed"); }),
                 std::runtime_error);
    EXPECT_TRUE(settings_as_before());
}

}  // namespace
