#include "platform/terminal/frame_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

namespace terminal {
namespace {

// A stand-in for the terminal that keeps each write apart: a sequenced
// packet socket, whose reader gets one packet for every write.
class PacketTerminal {
  public:
    PacketTerminal() {
        if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends_) != 0) ends_[0] = -1;
    }
    ~PacketTerminal() {
        for (int end : ends_) {
            if (end >= 0) close(end);
        }
    }
    PacketTerminal(const PacketTerminal&) = delete;
    PacketTerminal& operator=(const PacketTerminal&) = delete;

    bool made() const { return ends_[0] >= 0; }
    int fd() const { return ends_[0]; }

    // Every write that arrived so far, one string each.
    std::vector<std::string> writes() {
        std::vector<std::string> got;
        std::string packet(1 << 20, '\0');
        pollfd ready{ends_[1], POLLIN, 0};
        while (poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN)) {
            const ssize_t size = recv(ends_[1], packet.data(), packet.size(), 0);
            if (size <= 0) break;
            got.emplace_back(packet.data(), static_cast<std::size_t>(size));
        }
        return got;
    }

    void close_reader() {
        close(ends_[1]);
        ends_[1] = -1;
    }

  private:
    int ends_[2] = {-1, -1};
};

// ncurses' side: bytes written to its stream's descriptor, as it writes its
// buffer, in as many pieces as it flushes.
void write_in_pieces(std::FILE* stream, const std::vector<std::string>& pieces) {
    for (const std::string& piece : pieces) {
        ASSERT_EQ(write(fileno(stream), piece.data(), piece.size()),
                  static_cast<ssize_t>(piece.size()));
    }
}

class FrameOutputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(terminal_.made());
        output_ = FrameOutput::open(terminal_.fd());
        ASSERT_NE(output_, nullptr);
    }

    PacketTerminal terminal_;
    std::unique_ptr<FrameOutput> output_;
};

TEST_F(FrameOutputTest, AFrameInManyPiecesGoesOutInOneWriteBetweenItsBrackets) {
    const FrameOutput::Result result = output_->write_frame(
        [&] {
            write_in_pieces(output_->ncurses_stream(), {"\033[3;7H", "\u2801", " \u2802"});
        },
        "<begin>", "<end>");
    EXPECT_EQ(result.written, FrameOutput::Written::frame);
    EXPECT_EQ(terminal_.writes(), std::vector<std::string>{"<begin>\033[3;7H\u2801 \u2802<end>"});
}

TEST_F(FrameOutputTest, AFrameWithNothingDrawnWritesNothing) {
    const FrameOutput::Result result = output_->write_frame([] {}, "<begin>", "<end>");
    EXPECT_EQ(result.written, FrameOutput::Written::nothing);
    EXPECT_TRUE(terminal_.writes().empty());
}

// Each frame is what was drawn for it alone, however long the one before.
TEST_F(FrameOutputTest, FramesAfterALongerOneHoldOnlyTheirOwnBytes) {
    const std::string long_frame(100000, 'x');
    for (const std::string& frame : {long_frame, std::string("short"), std::string("")}) {
        output_->write_frame([&] { write_in_pieces(output_->ncurses_stream(), {frame}); }, "", "");
    }
    EXPECT_EQ(terminal_.writes(), (std::vector<std::string>{long_frame, "short"}));
}

// Outside a frame ncurses writes to the terminal itself, as when it sets up.
TEST_F(FrameOutputTest, OutsideFramesTheStreamIsTheTerminal) {
    write_in_pieces(output_->ncurses_stream(), {"before"});
    output_->write_frame([&] { write_in_pieces(output_->ncurses_stream(), {"frame"}); }, "", "");
    write_in_pieces(output_->ncurses_stream(), {"after"});
    EXPECT_EQ(terminal_.writes(), (std::vector<std::string>{"before", "frame", "after"}));
}

TEST_F(FrameOutputTest, DiscardedCallsReachNothing) {
    output_->discard([&] { write_in_pieces(output_->ncurses_stream(), {"leave", "again"}); });
    output_->write_frame([&] { write_in_pieces(output_->ncurses_stream(), {"frame"}); }, "", "");
    EXPECT_EQ(terminal_.writes(), std::vector<std::string>{"frame"});
}

TEST_F(FrameOutputTest, ATerminalThatTakesNothingMoreFailsTheFrameWithItsError) {
    terminal_.close_reader();
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);
    const FrameOutput::Result result = output_->write_frame(
        [&] { write_in_pieces(output_->ncurses_stream(), {"frame"}); }, "", "");
    sigaction(SIGPIPE, &previous, nullptr);
    EXPECT_EQ(result.written, FrameOutput::Written::failed);
    EXPECT_EQ(result.error, EPIPE);
}

// The stream is ncurses' own: it is not the terminal's descriptor, and
// neither it nor the memory file is left to a program this one starts.
TEST_F(FrameOutputTest, DescriptorsAreItsOwnAndClosedOnExec) {
    const int stream_fd = fileno(output_->ncurses_stream());
    EXPECT_NE(stream_fd, terminal_.fd());
    EXPECT_TRUE(fcntl(stream_fd, F_GETFD) & FD_CLOEXEC);
    output_->write_frame(
        [&] { EXPECT_TRUE(fcntl(fileno(output_->ncurses_stream()), F_GETFD) & FD_CLOEXEC); }, "",
        "");
    EXPECT_TRUE(fcntl(stream_fd, F_GETFD) & FD_CLOEXEC);
}

}  // namespace
}  // namespace terminal
