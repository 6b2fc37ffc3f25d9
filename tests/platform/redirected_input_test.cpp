/*
 * Checks that standard input is handed over one byte per call and that its end comes back as an
 * empty optional. The fixture puts a pipe's read end on the standard input descriptor, so tests
 * type by writing to the other end. Closing that end is what makes the input end.
 */
#include "platform/host/redirected_input.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace {

// Standard input replaced by a pipe for the length of a test.
class PipedStandardInput : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_stdin_ = dup(STDIN_FILENO);
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        ASSERT_EQ(dup2(ends[0], STDIN_FILENO), STDIN_FILENO);
        close(ends[0]);
        writer_ = ends[1];
    }
    void TearDown() override {
        close_writer();
        dup2(saved_stdin_, STDIN_FILENO);
        close(saved_stdin_);
    }
    void send(const std::string& bytes) {
        ASSERT_EQ(write(writer_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void close_writer() {
        if (writer_ >= 0) close(writer_);
        // The -1 lets TearDown call this again after a test has closed the writer itself.
        writer_ = -1;
    }

    int saved_stdin_ = -1;
    int writer_ = -1;
};

TEST_F(PipedStandardInput, EveryByteIsAKeyAndTheEndIsEmpty) {
    // The explicit length keeps the bytes after the embedded zero, which would otherwise end the
    // string at one byte.
    send(std::string("\r\0\xff\x1b", 4));
    close_writer();
    const auto no_wait = std::function<void()>{};
    EXPECT_EQ(next_input_byte(no_wait), 13);
    EXPECT_EQ(next_input_byte(no_wait), 0);
    EXPECT_EQ(next_input_byte(no_wait), 0xff);
    EXPECT_EQ(next_input_byte(no_wait), 27);
    EXPECT_EQ(next_input_byte(no_wait), std::nullopt);
    EXPECT_EQ(next_input_byte(no_wait), std::nullopt);
}

TEST_F(PipedStandardInput, WaitsForALateByteWhileTheScreenKeepsAnswering) {
    int waits = 0;
    std::thread late_writer([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        send("a");
    });
    // The pipe stays empty for about 60 ms, so the callback must run at least three times before
    // the byte comes.
    const auto byte = next_input_byte([&] { ++waits; });
    late_writer.join();
    EXPECT_EQ(byte, 'a');
    EXPECT_GT(waits, 2);
}

TEST_F(PipedStandardInput, TakesExactlyOneBytePerCall) {
    send("xyz");
    EXPECT_EQ(next_input_byte({}), 'x');
    // Closing the writer leaves y and z in the pipe; they must still come before the end.
    close_writer();
    EXPECT_EQ(next_input_byte({}), 'y');
    EXPECT_EQ(next_input_byte({}), 'z');
    EXPECT_EQ(next_input_byte({}), std::nullopt);
}

TEST_F(PipedStandardInput, TheFatalWaitTakesOneByteOrTheEnd) {
    send("q");
    close_writer();
    EXPECT_EQ(wait_for_any_key(false, {}), 'q');
    EXPECT_EQ(wait_for_any_key(false, {}), std::nullopt);
}

TEST(ClosedStandardInput, CountsAsTheEnd) {
    const int saved = dup(STDIN_FILENO);
    // With the descriptor closed a read fails rather than returning zero bytes, yet the result
    // must be the same empty optional.
    close(STDIN_FILENO);
    const auto byte = next_input_byte({});
    dup2(saved, STDIN_FILENO);
    close(saved);
    EXPECT_EQ(byte, std::nullopt);
}

}  // namespace
