#include "platform/terminal/terminal_capabilities.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/support/case_name.h"
#include "tests/support/sync_terminfo.h"

namespace terminal {
namespace {

// The description of a terminal that TERM (and TERMINFO, a folder of
// descriptions of the test's own) name, for the length of a test.
class Described {
  public:
    explicit Described(const char* term, const char* terminfo = nullptr) {
        setenv("TERM", term, 1);
        if (terminfo) setenv("TERMINFO", terminfo, 1);
        const int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
        description_ = describe_terminal(fd);
        close(fd);
        unsetenv("TERMINFO");
    }
    const TerminalDescription& operator*() const { return description_; }
    const TerminalDescription* operator->() const { return &description_; }

  private:
    TerminalDescription description_;
};

bool contains(const std::string& bytes, const char* part) {
    return bytes.find(part) != std::string::npos;
}

TEST(TerminalDescription, XtermLeavesTheAlternateScreenWithTheCursorShown) {
    const Described xterm("xterm-256color");
    EXPECT_TRUE(xterm->addresses_cursor);
    EXPECT_TRUE(xterm->alternate_screen);
    const std::string& leave = xterm->leave_full_screen;
    EXPECT_TRUE(contains(leave, "\033[m")) << "attributes off";
    EXPECT_TRUE(contains(leave, "\033[39;49m")) << "colours back";
    EXPECT_TRUE(contains(leave, "\033[?25h")) << "cursor shown";
    EXPECT_TRUE(contains(leave, "\033[?1l")) << "keypad mode off";
    EXPECT_TRUE(contains(leave, "\033[?1049l")) << "main screen back";
    EXPECT_FALSE(contains(leave, "\033[2J")) << "the main screen is not cleared";
    // The main screen comes back last, once the rest is put right.
    EXPECT_EQ(leave.rfind("\033[?1049l"), leave.find("\033[?1049l"));
    EXPECT_LT(leave.find("\033[?25h"), leave.find("\033[?1049l"));
    EXPECT_TRUE(xterm->begin_update.empty()) << "xterm's description has no Sync";
}

// Without an alternate screen the picture is cleared away.
TEST(TerminalDescription, LinuxConsoleClearsThePicture) {
    const Described console("linux");
    EXPECT_TRUE(console->addresses_cursor);
    EXPECT_FALSE(console->alternate_screen);
    EXPECT_TRUE(contains(console->leave_full_screen, "\033[H\033[J"));
    EXPECT_TRUE(contains(console->leave_full_screen, "\033[?25h"));
}

struct UnusableCase {
    const char* name;
    const char* term;
};

class UnusableTerminal : public ::testing::TestWithParam<UnusableCase> {};

TEST_P(UnusableTerminal, CannotAddressTheCursor) {
    EXPECT_FALSE(Described(GetParam().term)->addresses_cursor);
}

INSTANTIATE_TEST_SUITE_P(Terms, UnusableTerminal,
                         ::testing::Values(UnusableCase{"dumb", "dumb"},
                                           UnusableCase{"unknown", "no-such-terminal"}),
                         CaseName{});

TEST(TerminalDescription, SyncBeginsAndEndsTheUpdateAndLeavingEndsIt) {
    const SyncTerminfo terminfo;
    const Described sync(SyncTerminfo::TERM, terminfo.folder());
    EXPECT_EQ(sync->begin_update, "\033[?2026h");
    EXPECT_EQ(sync->end_update, "\033[?2026l");
    // A signal in the middle of a frame must not leave the terminal holding
    // its updates back.
    EXPECT_EQ(sync->leave_full_screen.find("\033[?2026l"), 0u);
}

}  // namespace
}  // namespace terminal
