// Prints OpenGL's renderer on the X display as the window asks it before it
// opens (a line), with the time the answer took on standard error; status 1
// and nothing printed when there was no answer.
//
//   window_gl_renderer_probe

#include <chrono>
#include <cstdio>

#include "platform/window/survival/gl_probe.h"

int main() {
    const auto start = std::chrono::steady_clock::now();
    const auto renderer = window::probe_x11_gl_renderer(std::chrono::milliseconds(3000));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    std::fprintf(stderr, "%lld ms\n", static_cast<long long>(took.count()));
    if (!renderer) return 1;
    std::printf("%s\n", renderer->c_str());
    return 0;
}
