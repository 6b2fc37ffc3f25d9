#include "platform/core/write_all.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "tests/support/blocked_thread.h"
#include "tests/support/case_name.h"
#include "tests/support/forked_child.h"

namespace {

// A pipe of the test's own; `flags` for both ends (O_NONBLOCK: a write finds
// a full pipe at once instead of waiting for the reader).
class Pipe {
  public:
    explicit Pipe(int flags = 0) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC | flags) == 0) {
            read_end_ = ends[0];
            write_end_ = ends[1];
        }
    }
    ~Pipe() {
        close_reading();
        close_writing();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    int read_end() const { return read_end_; }
    int write_end() const { return write_end_; }
    std::size_t capacity() const {
        return static_cast<std::size_t>(fcntl(write_end_, F_GETPIPE_SZ));
    }
    void close_reading() {
        if (read_end_ >= 0) close(read_end_);
        read_end_ = -1;
    }
    void close_writing() {
        if (write_end_ >= 0) close(write_end_);
        write_end_ = -1;
    }

    // Everything there is to read, up to the end of the pipe (or, on a
    // non-blocking one, what is there now).
    std::string read_all() const {
        std::string got;
        char chunk[4096];
        ssize_t length = 0;
        while ((length = read(read_end_, chunk, sizeof chunk)) > 0) {
            got.append(chunk, static_cast<std::size_t>(length));
        }
        return got;
    }

  private:
    int read_end_ = -1;
    int write_end_ = -1;
};

// Bytes that differ from their neighbours, so that a lost or repeated chunk
// shows.
std::string numbered_bytes(std::size_t length, std::size_t offset = 0) {
    std::string bytes(length, '\0');
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i + offset) % 251);
    return bytes;
}

// A descriptor with room for only part of the bytes, or none, takes what
// fits and gives up on the rest instead of waiting for ever. (A pipe takes
// a write of up to a page whole or not at all, and has room by the page.)
struct RoomCase {
    const char* name;
    std::size_t room;  // bytes the pipe has room for, below its capacity
    std::size_t length;
    bool all_written;
};

class WriteAllWithRoomFor : public ::testing::TestWithParam<RoomCase> {};

TEST_P(WriteAllWithRoomFor, WritesWhatFitsInOrder) {
    const RoomCase& room_case = GetParam();
    Pipe pipe(O_NONBLOCK);
    ASSERT_GE(pipe.write_end(), 0);
    const std::string already = numbered_bytes(pipe.capacity() - room_case.room, 7);
    ASSERT_TRUE(write_all(pipe.write_end(), already));
    const std::string sent = numbered_bytes(room_case.length);

    EXPECT_EQ(write_all(pipe.write_end(), sent), room_case.all_written);

    const std::size_t fitted = std::min(room_case.room, room_case.length);
    EXPECT_EQ(pipe.read_all(), already + sent.substr(0, fitted));
}

INSTANTIATE_TEST_SUITE_P(NonBlockingPipe, WriteAllWithRoomFor,
                         ::testing::Values(RoomCase{"room_for_all", 4096, 100, true},
                                           RoomCase{"room_for_part", 8192, 3 * 4096 + 100, false},
                                           RoomCase{"no_room", 0, 5, false},
                                           RoomCase{"nothing_to_write_and_no_room", 0, 0, true}),
                         CaseName{});

// An error other than an interruption or a full descriptor ends the write.
struct ErrorCase {
    const char* name;
    void (*break_pipe)(Pipe&);
};

class WriteAllOnError : public ::testing::TestWithParam<ErrorCase> {
  protected:
    // A write to a pipe nobody reads fails with EPIPE rather than end the
    // test by SIGPIPE.
    void SetUp() override {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, &previous_);
    }
    void TearDown() override { sigaction(SIGPIPE, &previous_, nullptr); }

  private:
    struct sigaction previous_ {};
};

TEST_P(WriteAllOnError, GivesUp) {
    Pipe pipe;
    const int write_end = pipe.write_end();
    GetParam().break_pipe(pipe);
    EXPECT_FALSE(write_all(write_end, "bytes"));
}

INSTANTIATE_TEST_SUITE_P(
    BrokenPipe, WriteAllOnError,
    ::testing::Values(ErrorCase{"reader_gone", [](Pipe& pipe) { pipe.close_reading(); }},
                      ErrorCase{"descriptor_closed", [](Pipe& pipe) { pipe.close_writing(); }}),
    CaseName{});

std::atomic<int> interruptions{0};
extern "C" void count_interruption(int) {
    interruptions.fetch_add(1);
}

// A signal that interrupts the write, before it took any bytes or halfway
// through, costs none: the write goes on where it stopped, to the last byte.
TEST(WriteAll, GoesOnAfterASignalInterruptsIt) {
    SKIP_WHERE_A_STARTED_THREAD_NEVER_RUNS();
    // No SA_RESTART: an interrupted write returns early, as it does under a
    // handler that does not ask for a restart.
    struct sigaction interrupt {};
    interrupt.sa_handler = count_interruption;
    sigemptyset(&interrupt.sa_mask);
    struct sigaction previous {};
    sigaction(SIGUSR1, &interrupt, &previous);
    interruptions = 0;

    Pipe pipe;
    const std::string sent = numbered_bytes(3 * pipe.capacity() + 17);
    std::atomic<pid_t> writer_tid{0};
    bool all_written = false;
    std::thread writer([&] {
        writer_tid = gettid();
        all_written = write_all(pipe.write_end(), sent);
        pipe.close_writing();
    });
    while (writer_tid == 0) std::this_thread::yield();
    // Twice: once on the full pipe, once more after a first read.
    ASSERT_TRUE(wait_until_blocked(writer_tid));
    pthread_kill(writer.native_handle(), SIGUSR1);
    while (interruptions < 1) std::this_thread::yield();
    char first[100];
    ASSERT_EQ(read(pipe.read_end(), first, sizeof first), static_cast<ssize_t>(sizeof first));
    ASSERT_TRUE(wait_until_blocked(writer_tid));
    pthread_kill(writer.native_handle(), SIGUSR1);
    while (interruptions < 2) std::this_thread::yield();
    const std::string received = std::string(first, sizeof first) + pipe.read_all();
    writer.join();
    sigaction(SIGUSR1, &previous, nullptr);

    EXPECT_TRUE(all_written);
    EXPECT_EQ(received.size(), sent.size());
    EXPECT_TRUE(received == sent) << "the bytes arrived out of order or changed";
}

}  // namespace
