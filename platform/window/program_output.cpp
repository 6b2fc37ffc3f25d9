#include "platform/window/program_output.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace window {

namespace {

using Clock = std::chrono::steady_clock;

// Whole milliseconds left until `deadline`, rounded up, or 0.
int left_until(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// The child's id, or -1 when it could not be started.
pid_t start(const std::string& program, const std::string& argument, int output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Not the program's own ways with signals: an ignored SIGPIPE or a
    // signal blocked around a call would otherwise go on in the child.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string program_name = program;
    std::string first = argument;
    char* arguments[] = {program_name.data(), first.data(), nullptr};
    pid_t child = -1;
    const int error =
        posix_spawnp(&child, program.c_str(), &actions, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? child : -1;
}

// Reads `from` until its end, more than `most` bytes or the deadline. True
// when its end was read.
bool read_to_end(int from, std::size_t most, Clock::time_point deadline, std::string& read_so_far) {
    for (;;) {
        pollfd readable{from, POLLIN, 0};
        const int ready = poll(&readable, 1, left_until(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char chunk[512];
        const ssize_t got = read(from, chunk, sizeof chunk);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        read_so_far.append(chunk, static_cast<std::size_t>(got));
        if (read_so_far.size() > most) return false;
    }
}

// The child's status once it has ended, by the deadline; it is killed when
// it has not.
std::optional<int> ended_by(pid_t child, Clock::time_point deadline) {
    constexpr auto LOOK_AGAIN = std::chrono::milliseconds(1);
    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) return status;
        if (ended < 0 && errno != EINTR) return std::nullopt;
        if (Clock::now() >= deadline) break;
        std::this_thread::sleep_for(LOOK_AGAIN);
    }
    kill(child, SIGKILL);
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> output_of(const std::string& program, const std::string& argument,
                                     std::chrono::milliseconds wait, std::size_t most) {
    const auto deadline = Clock::now() + wait;
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) return std::nullopt;
    const pid_t child = start(program, argument, pipe_ends[1]);
    close(pipe_ends[1]);
    if (child < 0) {
        close(pipe_ends[0]);
        return std::nullopt;
    }
    std::string output;
    // A child that said too much or too little in time is not waited for.
    const bool read_whole = read_to_end(pipe_ends[0], most, deadline, output);
    close(pipe_ends[0]);
    const std::optional<int> status = ended_by(child, read_whole ? deadline : Clock::now());
    if (!read_whole || !status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
        return std::nullopt;
    }
    return output;
}

}  // namespace window
