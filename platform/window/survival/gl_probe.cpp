#include "platform/window/survival/gl_probe.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/window/survival/shader_cache.h"

namespace window {

namespace {

constexpr unsigned GL_RENDERER_NAME = 0x1F01;  // GL_RENDERER
// Longer answers are cut: no renderer's name comes near it.
constexpr std::size_t LONGEST_ANSWER = 512;

// In the child: writes the string to `out`, and ends without running this
// process's exit handlers. Nothing is written when there is no answer.
[[noreturn]] void answer_in_child(int out) {
    // A child left behind by a killed parent would hold the display.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The driver's own complaints are not the program's to show.
    const int nothing = open("/dev/null", O_RDWR);
    if (nothing >= 0) {
        dup2(nothing, STDIN_FILENO);
        dup2(nothing, STDOUT_FILENO);
        dup2(nothing, STDERR_FILENO);
    }
    // Nothing written for a context made only to be asked its name.
    keep_shader_cache_off_disk();
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) _exit(1);
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    if (window == nullptr || SDL_GL_CreateContext(window) == nullptr) _exit(1);
    using GetString = const unsigned char* (*)(unsigned);
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = get_string != nullptr ? get_string(GL_RENDERER_NAME) : nullptr;
    if (name == nullptr) _exit(1);
    const auto length = strnlen(reinterpret_cast<const char*>(name), LONGEST_ANSWER);
    const bool written = write(out, name, length) == static_cast<ssize_t>(length);
    _exit(written ? 0 : 1);
}

}  // namespace

std::optional<std::string> probe_x11_gl_renderer(std::chrono::milliseconds timeout) {
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        close(pipe_ends[0]);
        answer_in_child(pipe_ends[1]);
    }
    close(pipe_ends[1]);
    if (child < 0) {
        close(pipe_ends[0]);
        return std::nullopt;
    }
    std::string answer;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool ended = false;
    while (!ended && answer.size() <= LONGEST_ANSWER) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd from_child{pipe_ends[0], POLLIN, 0};
        if (poll(&from_child, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
        if (from_child.revents == 0) continue;
        char chunk[256];
        const ssize_t got = read(pipe_ends[0], chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ended = true;
        } else {
            answer.append(chunk, static_cast<std::size_t>(got));
        }
    }
    close(pipe_ends[0]);
    // A child that has not ended by now is not waited for any longer.
    if (!ended) kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return answer;
}

}  // namespace window
