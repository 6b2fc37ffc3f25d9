// How the window is opened so that a display that fails or refuses at any
// step gives a reason rather than the end of the process: the steps are
// the ordinary ones (window_making.h), each through the display's door.

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/presenter.h"
#include "platform/window/open_window.h"
#include "platform/window/opening_size.h"
#include "platform/window/renderer_choice.h"
#include "platform/window/screensaver_hold.h"
#include "platform/window/survival/compositor_hang_up.h"
#include "platform/window/survival/descriptor_headroom.h"
#include "platform/window/survival/display_door.h"
#include "platform/window/survival/display_name.h"
#include "platform/window/survival/session_bus.h"
#include "platform/window/survival/shader_cache.h"
#include "platform/window/survival/surviving_window.h"
#include "platform/window/survival/video_start.h"
#include "platform/window/survival/window_showing.h"
#include "platform/window/window_device.h"
#include "platform/window/window_making.h"
#include "platform/window/window_parts.h"

namespace window {

namespace {

using IfLost = DisplayDoor::IfLost;

bool display_named() {
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

// No window, and SDL said nothing of why.
NoWindow unexplained() {
    return {display_named() ? NoWindow::Reason::no_real_display : NoWindow::Reason::no_display, {}};
}

NoWindow window_failed(std::string what) {
    return {NoWindow::Reason::window_failed, std::move(what)};
}

// The display failed while the window was opening; what was made so far is
// abandoned (see WindowParts::abandon).
std::optional<NoWindow> failed_display(const DisplayDoor& door, WindowParts* parts = nullptr) {
    auto failure = door.failure(current_display_name());
    if (!failure) return std::nullopt;
    if (parts != nullptr) parts->abandon();
    return NoWindow{NoWindow::Reason::display_failed, std::move(*failure)};
}

}  // namespace

WindowOpening open_window(const WindowOptions& options, Clock& clock) {
    // Signals keep their usual meaning: SDL would turn SIGINT and SIGTERM
    // into a close, and so into status 0.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    let_the_screensaver_be();
    forbid_session_bus_launch();
    // The renderer's probe loads OpenGL in a child.
    keep_shader_cache_off_disk();
    const VideoStart start = prepare_video_start();
    if (!start.any_driver) return unexplained();
    auto door = std::make_unique<DisplayDoor>(start.wayland_connection);
    bool started = false;
    door->through([&] { started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; },
                  IfLost::ends_the_process);
    if (!started) {
        if (auto failed = failed_display(*door)) return std::move(*failed);
        if (!display_named()) return unexplained();
        return window_failed(with_open_files_cause("the display could not be opened"));
    }
    // Whatever fails from here on, what was made is freed on the way out,
    // but for a display that failed.
    WindowParts parts;
    parts.video = VideoSubsystem::started();
    if (!is_real_display_driver(SDL_GetCurrentVideoDriver())) return unexplained();
    if (auto failed = failed_display(*door, &parts)) return std::move(*failed);
    const RendererKind renderer_choice = renderer_kind(
        SDL_GetCurrentVideoDriver(), std::getenv("SDL_RENDER_DRIVER"), start.x11_gl_renderer);
    const WindowSize usable = usable_area();
    const WindowSize size = opening_size(usable, PREFERRED_SIZE);
    // A new Wayland window waits for the compositor's first answer, for ever
    // if it hangs up meanwhile.
    const bool on_wayland = std::string_view(SDL_GetCurrentVideoDriver()) == "wayland";
    const int wayland_connection = on_wayland ? start.wayland_connection : -1;
    {
        const ExitOnCompositorHangUp watch(wayland_connection);
        door->through([&] { parts.window = create_hidden_window(size, options.fullscreen); },
                      IfLost::ends_the_process);
    }
    SDL_Window* const window = parts.window.get();
    if (window != nullptr) door->attach(window);
    if (auto failed = failed_display(*door, &parts)) return std::move(*failed);
    if (window == nullptr) {
        return window_failed(with_open_files_cause("the window could not be created"));
    }
    // A large property, written in pieces where Xlib's writes to a dead
    // connection take nothing.
    door->through([&] { set_icon(window, options.icon); }, IfLost::ends_the_process);
    // OpenGL's libraries may crash on a connection lost under them, and
    // SDL's OpenGL renderer on X11 writes the icon again, to the window it
    // makes again.
    door->through([&] { parts.renderer = create_renderer(window, renderer_choice); },
                  IfLost::ends_the_process);
    if (auto failed = failed_display(*door, &parts)) return std::move(*failed);
    if (parts.renderer) {
        door->through([&] { parts.picture = PictureRenderer::create(parts.renderer.get()); });
    }
    if (auto failed = failed_display(*door, &parts)) return std::move(*failed);
    if (!parts.picture) return unexplained();
    std::string not_shown;
    {
        const ExitOnCompositorHangUp watch(wayland_connection);
        not_shown = show_new_window(*door, window, usable);
    }
    if (auto failed = failed_display(*door, &parts)) return std::move(*failed);
    if (!not_shown.empty()) return window_failed(std::move(not_shown));
    std::unique_ptr<WindowDevice> device;
    door->through([&] { device = std::make_unique<WindowDevice>(std::move(parts), clock.now()); });
    if (auto failed = failed_display(*door, &parts)) return std::move(*failed);
    // From here, gone on the way out, it closes as it always does.
    auto surviving = std::make_unique<SurvivingWindow>(std::move(device), std::move(door),
                                                       current_display_name());
    if (auto failure = surviving->measure_vsync(clock)) {
        return NoWindow{NoWindow::Reason::display_failed, std::move(*failure)};
    }
    return present_on(std::move(surviving), clock);
}

}  // namespace window
