/*
 * Checks what catch_signal sets up for both kinds of handler listed at the end. SIGUSR1 is caught
 * with raise_another, which raises SIGUSR2 while it runs and leaves what it saw in atomics; the
 * tests compare these with the HandlerCase. One test raises the signal in its own thread, the
 * other sends it to a thread blocked in read. The atomics and both dispositions belong to the
 * whole process, so the fixture sets them up afresh for each test.
 */
#include "platform/core/catch_signal.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "tests/support/blocked_thread.h"
#include "tests/support/case_name.h"
#include "tests/support/forked_child.h"

namespace {

using signal_handling::Handler;

// What the handler under test saw: whether another signal raised from inside
// it ran at once or waited for it to return, and on which stack it ran.
std::atomic<int> handled{0};
std::atomic<bool> other_ran{false};
std::atomic<bool> other_ran_inside{false};
std::atomic<bool> ran_on_own_stack{false};

extern "C" void note_other(int) {
    other_ran = true;
}

extern "C" void raise_another(int) {
    raise(SIGUSR2);
    // If SIGUSR2 is not blocked, raise returns after note_other has run; if it is held back, raise
    // returns with the signal still pending and this copies false.
    other_ran_inside = other_ran.load();
    stack_t stack{};
    // A null first argument only asks; SS_ONSTACK is set while the caller runs on its alternate
    // stack.
    sigaltstack(nullptr, &stack);
    ran_on_own_stack = (stack.ss_flags & SS_ONSTACK) != 0;
    // Counted last, so a thread that sees the count finds the flags above already set.
    handled.fetch_add(1);
}

struct HandlerCase {
    const char* name;
    Handler kind;
    bool others_wait;
    bool on_own_stack;
    bool interrupted_read_resumes;
};

// SIGUSR1 is the caught signal, SIGUSR2 the other one; both have their
// previous dispositions back after each test.
class CaughtSignal : public ::testing::TestWithParam<HandlerCase> {
  protected:
    void SetUp() override {
        sigaction(SIGUSR1, nullptr, &previous_caught_);
        struct sigaction other {};
        other.sa_handler = note_other;
        sigemptyset(&other.sa_mask);
        sigaction(SIGUSR2, &other, &previous_other_);
        handled = 0;
        other_ran = false;
        other_ran_inside = false;
        ran_on_own_stack = false;
    }
    void TearDown() override {
        sigaction(SIGUSR1, &previous_caught_, nullptr);
        sigaction(SIGUSR2, &previous_other_, nullptr);
    }

  private:
    struct sigaction previous_caught_ {};
    struct sigaction previous_other_ {};
};

TEST_P(CaughtSignal, RunsItsHandlerAsItsKindSays) {
    signal_handling::catch_signal(SIGUSR1, raise_another, GetParam().kind);
    raise(SIGUSR1);
    ASSERT_EQ(handled, 1);
    EXPECT_EQ(!other_ran_inside, GetParam().others_wait);
    EXPECT_TRUE(other_ran) << "the other signal is lost, not only held back";
    EXPECT_EQ(ran_on_own_stack, GetParam().on_own_stack);
}

TEST_P(CaughtSignal, AReadItInterruptsResumesOnlyForAHandlerThatReturns) {
    SKIP_WHERE_A_STARTED_THREAD_NEVER_RUNS();
    signal_handling::catch_signal(SIGUSR1, raise_another, GetParam().kind);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::atomic<pid_t> reader_tid{0};
    ssize_t got = 0;
    int error = 0;
    std::thread reader([&] {
        reader_tid = gettid();
        char byte = 0;
        got = read(ends[0], &byte, 1);
        // errno belongs to the thread, so it is copied here, right after the read.
        error = errno;
    });
    while (reader_tid == 0) std::this_thread::yield();
    // A signal that came before the read was blocked would interrupt nothing, and the byte would
    // then arrive for either kind.
    ASSERT_TRUE(wait_until_blocked(reader_tid));
    // Aimed at the reader, since raise would run the handler in this thread.
    pthread_kill(reader.native_handle(), SIGUSR1);
    while (handled < 1) std::this_thread::yield();
    // An interrupted read has given up by now; a resumed one takes this.
    ASSERT_EQ(write(ends[1], "k", 1), 1);
    // `got` and `error` are plain variables; the join makes them readable here.
    reader.join();
    close(ends[0]);
    close(ends[1]);

    if (GetParam().interrupted_read_resumes) {
        EXPECT_EQ(got, 1);
    } else {
        EXPECT_EQ(got, -1);
        EXPECT_EQ(error, EINTR);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CaughtSignal,
    ::testing::Values(HandlerCase{"restores_and_ends", Handler::restores_and_ends, true, true,
                                  false},
                      HandlerCase{"returns", Handler::returns, false, false, true}),
    CaseName{});

}  // namespace
