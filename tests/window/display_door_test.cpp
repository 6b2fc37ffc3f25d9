// The display's door without a display: what it does with a SIGPIPE that is
// not the display's, and with an exception, where there is no connection to
// lose. (A lost connection is the end-to-end tests' to make, on X servers
// and compositors of their own.)

#include "platform/window/survival/display_door.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>

#include "tests/support/case_name.h"
#include "tests/support/forked_child.h"

namespace window {
namespace {

// How a child that runs `body` and then exits with status 0 ends.
int ending_of(const std::function<void()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

bool killed_by(int status, int signal_number) {
    return WIFSIGNALED(status) && WTERMSIG(status) == signal_number;
}

bool exited_normally(int status) {
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct SigpipeCase {
    const char* name;
    bool ignored_before;  // the user's SIGPIPE is ignored when the door opens
    bool stepped_aside;   // the fatal path's message is up
    bool in_a_call;       // raised during a call through the door
};

class ASigpipeNotTheDisplays : public testing::TestWithParam<SigpipeCase> {};

// Sent by someone else, with the display still there: the process ends by
// it as it would without the door, or goes on where it was ignored.
TEST_P(ASigpipeNotTheDisplays, TakesItsUsualCourse) {
    SKIP_WHERE_A_FORKED_CHILD_NEVER_RUNS();
    const SigpipeCase& c = GetParam();
    const int status = ending_of([&] {
        if (c.ignored_before) signal(SIGPIPE, SIG_IGN);
        DisplayDoor door(-1);
        if (c.stepped_aside) door.step_aside();
        if (c.in_a_call) {
            door.through([] { raise(SIGPIPE); });
        } else {
            raise(SIGPIPE);
        }
        // Not the display's: no loss to tell.
        if (door.lost() || door.failure("the display")) _exit(3);
    });
    if (c.ignored_before) {
        EXPECT_TRUE(exited_normally(status)) << "status " << status;
    } else {
        EXPECT_TRUE(killed_by(status, SIGPIPE)) << "status " << status;
    }
}

INSTANTIATE_TEST_SUITE_P(Sigpipes, ASigpipeNotTheDisplays,
                         testing::Values(SigpipeCase{"outside_a_call", false, false, false},
                                         SigpipeCase{"in_a_call", false, false, true},
                                         SigpipeCase{"in_a_call_once_the_message_is_up", false,
                                                     true, true},
                                         SigpipeCase{"ignored_outside_a_call", true, false, false},
                                         SigpipeCase{"ignored_in_a_call", true, false, true}),
                         CaseName{});

TEST(DisplayDoor, AnExceptionComesOutAndTheNextCallRuns) {
    DisplayDoor door(-1);
    EXPECT_THROW(door.through([] { throw std::runtime_error("thrown inside"); }),
                 std::runtime_error);
    bool ran = false;
    EXPECT_TRUE(door.through([&] { ran = true; }));
    EXPECT_TRUE(ran);
    EXPECT_FALSE(door.lost());
}

// A real fault, not a raised signal, so that the handler's return runs it
// again: a write to a page that may not be written.
void fault() {
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) _exit(6);
    *static_cast<volatile int*>(page) = 1;
}

// The door's crashes are those on a connection the server hung up: on a
// connection still there a crash is the program's own, and ends it as ever.
TEST(DisplayDoor, TakesBackACrashOnlyWhereTheServerHungUp) {
    SKIP_WHERE_A_FORKED_CHILD_NEVER_RUNS();
    for (const bool hung_up : {false, true}) {
        const int status = ending_of([&] {
            int ends[2];
            if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) _exit(4);
            if (hung_up) close(ends[1]);
            // As for the Wayland connection handed to SDL.
            DisplayDoor door(ends[0]);
            const bool survived = door.through(fault);
            const auto failure = door.failure("the display");
            if (survived || !door.lost() || !failure ||
                *failure != "in the window: the display went away")
                _exit(3);
            // Nothing is called through the door after a loss.
            bool ran = false;
            if (door.through([&] { ran = true; }) || ran) _exit(5);
        });
        if (hung_up) {
            EXPECT_TRUE(exited_normally(status)) << "status " << status;
        } else {
            // Or exits with 1: a sanitizer that catches the fault.
            EXPECT_TRUE(killed_by(status, SIGSEGV) ||
                        (WIFEXITED(status) && WEXITSTATUS(status) == 1))
                << "the crash was taken back: status " << status;
        }
    }
}

}  // namespace
}  // namespace window
