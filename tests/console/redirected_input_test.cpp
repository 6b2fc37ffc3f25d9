#include "platform/console/redirected_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/core/illegal_function_call.h"
#include "tests/support/case_name.h"

namespace {

using console::RedirectedInput;

// A pipe standing for redirected standard input.
class PipedInput : public ::testing::Test {
  protected:
    void SetUp() override {
        int ends[2];
        ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
        reader_ = ends[0];
        writer_ = ends[1];
    }
    void TearDown() override {
        close_writer();
        close(reader_);
    }
    void send(const std::string& bytes) {
        ASSERT_EQ(write(writer_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void close_writer() {
        if (writer_ >= 0) close(writer_);
        writer_ = -1;
    }

    int reader_ = -1;
    int writer_ = -1;
};

const KeySource::KeepAnswering NOTHING_TO_ANSWER = [] {};

TEST_F(PipedInput, EveryByteIsAKeyAndTheEndIsNothing) {
    send(std::string("\r\0\xff\x1b", 4));
    close_writer();
    RedirectedInput input(reader_);
    EXPECT_EQ(input.typed_keys(), nullptr) << "keys typed on the screen are ignored";
    EXPECT_EQ(input.poll(NOTHING_TO_ANSWER), KeyString::ordinary(13));
    EXPECT_EQ(input.poll(NOTHING_TO_ANSWER), KeyString::ordinary(0));
    EXPECT_EQ(input.poll(NOTHING_TO_ANSWER), KeyString::ordinary(0xff));
    EXPECT_EQ(input.poll(NOTHING_TO_ANSWER), KeyString::ordinary(27));
    EXPECT_EQ(input.poll(NOTHING_TO_ANSWER), std::nullopt);
    EXPECT_EQ(input.poll(NOTHING_TO_ANSWER), std::nullopt);
}

// The screen answers while the poll waits; the byte that arrives meanwhile
// is the poll's key. The byte is written from inside the third answer, so the
// wait is decided by the pipe, not by time.
TEST_F(PipedInput, WaitsForALateByteWhileTheScreenKeepsAnswering) {
    RedirectedInput input(reader_, std::chrono::milliseconds(1));
    int answers = 0;
    const auto key = input.poll([&] {
        if (++answers == 3) send("a");
    });
    EXPECT_EQ(key, KeyString::ordinary('a'));
    EXPECT_EQ(answers, 3);
}

TEST_F(PipedInput, TakesExactlyOneBytePerPoll) {
    send("xyz");
    RedirectedInput input(reader_);
    EXPECT_EQ(input.poll(NOTHING_TO_ANSWER), KeyString::ordinary('x'));
    close_writer();
    EXPECT_EQ(input.poll(NOTHING_TO_ANSWER), KeyString::ordinary('y'));
    EXPECT_EQ(input.poll(NOTHING_TO_ANSWER), KeyString::ordinary('z'));
    EXPECT_EQ(input.poll(NOTHING_TO_ANSWER), std::nullopt);
}

TEST_F(PipedInput, TheFatalWaitTakesOneByteAndLeavesTheRest) {
    send("qr");
    close_writer();
    RedirectedInput input(reader_);
    input.wait_for_any_key(NOTHING_TO_ANSWER);
    EXPECT_EQ(input.poll(NOTHING_TO_ANSWER), KeyString::ordinary('r'));
    input.wait_for_any_key(NOTHING_TO_ANSWER);  // returns at the end of the input
}

struct UnreadableCase {
    const char* name;
    // A descriptor that cannot be read; closed by the test.
    int (*open_it)();
    const char* place;
};

class UnreadableInput : public ::testing::TestWithParam<UnreadableCase> {};

// Only a real end is the end of the input: a read that fails is a failure,
// told on the fatal path with the error, and the fatal path's wait for a key
// on the same input then ends at once.
TEST_P(UnreadableInput, IsAFailureThatSaysWhy) {
    const UnreadableCase& c = GetParam();
    const int fd = c.open_it();
    ASSERT_GE(fd, 0);
    RedirectedInput input(fd);
    try {
        input.poll(NOTHING_TO_ANSWER);
        ADD_FAILURE() << "the poll returned";
    } catch (const IllegalFunctionCall& failure) {
        EXPECT_EQ(failure.place(), c.place);
    }
    input.wait_for_any_key(NOTHING_TO_ANSWER);
    close(fd);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, UnreadableInput,
    ::testing::Values(
        UnreadableCase{"a_folder", [] { return open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC); },
                       "in poll_key: standard input cannot be read: Is a directory"},
        UnreadableCase{"open_for_writing_only",
                       [] { return open("/dev/null", O_WRONLY | O_CLOEXEC); },
                       "in poll_key: standard input cannot be read: Bad file descriptor"}),
    CaseName{});

// A number with no file behind it: standard input is never one (a closed one
// is opened on /dev/null first), but whatever read it would fail, not end.
TEST(InputWithoutAFile, IsAFailureToo) {
    const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    close(fd);
    RedirectedInput input(fd);
    EXPECT_THROW(input.poll(NOTHING_TO_ANSWER), IllegalFunctionCall);
}

}  // namespace
