#include "platform/terminal/frame_output.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

#include "platform/core/write_all.h"

namespace terminal {

std::unique_ptr<FrameOutput> FrameOutput::open(int terminal_fd) {
    const int memory_fd = memfd_create("spindles-frame", MFD_CLOEXEC);
    if (memory_fd < 0) return nullptr;
    const int ncurses_fd = fcntl(terminal_fd, F_DUPFD_CLOEXEC, 0);
    std::FILE* stream = ncurses_fd >= 0 ? fdopen(ncurses_fd, "w") : nullptr;
    if (!stream) {
        const int error = errno;
        if (ncurses_fd >= 0) close(ncurses_fd);
        close(memory_fd);
        errno = error;
        return nullptr;
    }
    // Whatever ncurses writes through the stream itself rather than its own
    // buffer goes to the descriptor at once, to wherever it points then.
    std::setvbuf(stream, nullptr, _IONBF, 0);
    return std::unique_ptr<FrameOutput>(new FrameOutput(terminal_fd, memory_fd, stream));
}

FrameOutput::FrameOutput(int terminal_fd, int memory_fd, std::FILE* stream)
    : terminal_fd_(terminal_fd), memory_fd_(memory_fd), stream_(stream) {}

FrameOutput::~FrameOutput() {
    std::fclose(stream_);
    close(memory_fd_);
}

void FrameOutput::capture() {
    lseek(memory_fd_, 0, SEEK_SET);
    dup3(memory_fd_, fileno(stream_), O_CLOEXEC);
}

std::size_t FrameOutput::release() {
    dup3(terminal_fd_, fileno(stream_), O_CLOEXEC);
    // The file is never cut: a frame is what was written from its start.
    const off_t end = lseek(memory_fd_, 0, SEEK_CUR);
    return end > 0 ? static_cast<std::size_t>(end) : 0;
}

FrameOutput::Result FrameOutput::send(std::string_view begin, std::string_view end) {
    const std::size_t captured = release();
    if (captured == 0) return {};
    frame_.assign(begin);
    frame_.resize(begin.size() + captured);
    const ssize_t read = pread(memory_fd_, frame_.data() + begin.size(), captured, 0);
    if (read != static_cast<ssize_t>(captured)) return {Written::failed, read < 0 ? errno : 0};
    frame_.append(end);
    errno = 0;
    if (!write_all(terminal_fd_, frame_)) return {Written::failed, errno};
    return {Written::frame, 0};
}

}  // namespace terminal
