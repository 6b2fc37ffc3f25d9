#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace terminal {

// What ncurses writes, held back and sent to the terminal a frame at a time.
//
// ncurses writes through a stream of its own (`ncurses_stream`) on a
// descriptor that is a duplicate of the terminal's. While a frame is drawn,
// that descriptor is a memory file instead: whatever ncurses writes for the
// frame, in however many pieces (it may flush at every cursor move), goes to
// the terminal afterwards in one write. Outside frames it is the terminal,
// where ncurses also reads and changes the line settings and the size.
class FrameOutput {
  public:
    // How a frame went.
    enum class Written {
        frame,    // its bytes are on the terminal
        nothing,  // ncurses wrote nothing for it, so nothing was sent
        failed,   // the terminal did not take all of it; `error` says why
    };
    struct Result {
        Written written = Written::nothing;
        int error = 0;  // errno, for `failed`
    };

    // For the terminal on `terminal_fd`; null, with errno set, when the
    // descriptors cannot be had.
    static std::unique_ptr<FrameOutput> open(int terminal_fd);
    ~FrameOutput();
    FrameOutput(const FrameOutput&) = delete;
    FrameOutput& operator=(const FrameOutput&) = delete;

    // The stream to give ncurses as its output. Closed with this.
    std::FILE* ncurses_stream() const { return stream_; }

    // Runs `draw`, which writes through ncurses, and sends what it wrote to
    // the terminal between `begin` and `end` in one write; nothing at all
    // when it wrote nothing.
    template <class Draw>
    Result write_frame(Draw draw, std::string_view begin, std::string_view end) {
        capture();
        draw();
        return send(begin, end);
    }

    // Runs `calls` with ncurses' stream on the memory file, and throws away
    // what they wrote: nothing of them reaches the terminal, and any change
    // of its line settings they ask for fails.
    template <class Calls>
    void discard(Calls calls) {
        capture();
        calls();
        release();
    }

  private:
    FrameOutput(int terminal_fd, int memory_fd, std::FILE* stream);

    // Points ncurses' descriptor at the memory file, from its start.
    void capture();
    // Points it back at the terminal; gives how many bytes were captured.
    std::size_t release();
    Result send(std::string_view begin, std::string_view end);

    int terminal_fd_;
    int memory_fd_;
    std::FILE* stream_;
    // The frame as it goes out: kept, so that its room is made once.
    std::string frame_;
};

}  // namespace terminal
