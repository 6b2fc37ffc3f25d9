#include "platform/window/window_device.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/core/frame_pacer.h"
#include "platform/core/illegal_function_call.h"
#include "platform/core/presenter.h"
#include "platform/core/program_ended.h"
#include "platform/window/compositor_hang_up.h"
#include "platform/window/descriptor_headroom.h"
#include "platform/window/display_loss.h"
#include "platform/window/display_name.h"
#include "platform/window/key_mapping.h"
#include "platform/window/open_window.h"
#include "platform/window/opening_size.h"
#include "platform/window/renderer_choice.h"
#include "platform/window/session_bus.h"
#include "platform/window/video_start.h"
#include "platform/window/vsync_check.h"
#include "platform/window/window_showing.h"
#include "platform/window/window_size_limit.h"

namespace window {

namespace {

constexpr int INITIAL_WIDTH = 960;
constexpr int INITIAL_HEIGHT = 720;

bool is_real_display_driver(const char* name) {
    if (name == nullptr) return false;
    constexpr std::array<std::string_view, 3> REAL = {"x11", "wayland", "kmsdrm"};
    for (const auto real : REAL) {
        if (real == name) return true;
    }
    return false;
}

RendererPtr create_renderer(SDL_Window* window, RendererKind kind) {
    if (kind == RendererKind::software) {
        // On X11 the window's own pixels too, which SDL would otherwise keep
        // in an OpenGL texture; elsewhere SDL has no other way to show them.
        if (std::string_view(SDL_GetCurrentVideoDriver()) == "x11") {
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        }
        return RendererPtr(SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE));
    }
    // Vsync is asked for, but only trusted once measured.
    constexpr Uint32 ATTEMPTS[] = {SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC,
                                   SDL_RENDERER_PRESENTVSYNC, 0};
    for (const Uint32 flags : ATTEMPTS) {
        if (RendererPtr renderer{SDL_CreateRenderer(window, -1, flags)}) return renderer;
    }
    return nullptr;
}

// A window without its icon is still a window: an empty icon or a failure
// here leaves the window system's default.
void set_icon(SDL_Window* window, const WindowIcon& icon) {
    constexpr int BYTES_PER_PIXEL = 4;
    const auto needed = static_cast<std::size_t>(icon.width) *
                        static_cast<std::size_t>(icon.height) * BYTES_PER_PIXEL;
    if (icon.width <= 0 || icon.height <= 0 || icon.rgba.size() < needed) return;
    // SDL only reads the pixels, and copies them before the call returns.
    const SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(icon.rgba.data()), icon.width, icon.height, 32,
        icon.width * BYTES_PER_PIXEL, SDL_PIXELFORMAT_RGBA32));
    if (surface) SDL_SetWindowIcon(window, surface.get());
}

bool display_named() {
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

// The display the window opens on, less the desktop's panels; nothing when
// unknown.
WindowSize usable_area() {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return {};
    return {usable.w, usable.h};
}

// How the display failed, if it did: the place of the IllegalFunctionCall
// that reports it.
std::optional<std::string> display_failure() {
    if (display_was_lost()) return "in the window: " + current_display_name() + " went away";
    if (const auto refused = refused_request()) {
        return "in the window: " + current_display_name() + " refused a request: " + *refused;
    }
    return std::nullopt;
}

// No window, and SDL said nothing of why.
NoWindow unexplained() {
    return {display_named() ? NoWindow::Reason::no_real_display : NoWindow::Reason::no_display, {}};
}

NoWindow window_failed(std::string what) {
    return {NoWindow::Reason::window_failed, std::move(what)};
}

// The display failed while the window was opening.
std::optional<NoWindow> failed_display() {
    auto failure = display_failure();
    if (!failure) return std::nullopt;
    return NoWindow{NoWindow::Reason::display_failed, std::move(*failure)};
}

// As above, with what was made so far abandoned.
std::optional<NoWindow> failed_display(WindowParts& parts) {
    auto failed = failed_display();
    if (failed) parts.abandon();
    return failed;
}

}  // namespace

WindowOpening WindowDevice::open(const WindowOptions& options, Clock& clock) {
    // Signals keep their usual meaning: SDL would turn SIGINT and SIGTERM
    // into a close, and so into status 0.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    let_the_screensaver_be();
    forbid_session_bus_launch();
    const VideoStart start = prepare_video_start();
    if (!start.any_driver) return unexplained();
    take_over_xlib_error_handlers();
    if (start.wayland_connection >= 0)
        take_back_crashes_once_wayland_hangs_up(start.wayland_connection);
    bool started = false;
    survive_display_loss([&] { started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; });
    if (!started) {
        if (auto failed = failed_display()) return std::move(*failed);
        if (!display_named()) return unexplained();
        return window_failed(with_open_files_cause("the display could not be opened"));
    }
    // Whatever fails from here on, what was made is freed on the way out,
    // but for a display that failed (see WindowParts::abandon).
    WindowParts parts;
    parts.video = VideoSubsystem::started();
    if (!is_real_display_driver(SDL_GetCurrentVideoDriver())) return unexplained();
    if (auto failed = failed_display(parts)) return std::move(*failed);
    const RendererKind renderer_choice = renderer_kind(
        SDL_GetCurrentVideoDriver(), std::getenv("SDL_RENDER_DRIVER"), start.x11_gl_renderer);
    // Made hidden, and shown below once its renderer exists, within a bounded
    // wait: on X11 SDL's OpenGL renderer makes its window again, for OpenGL,
    // and no window should show that goes away again.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const WindowSize usable = usable_area();
    const WindowSize size = opening_size(usable, {INITIAL_WIDTH, INITIAL_HEIGHT});
    // A new Wayland window waits for the compositor's first answer, for ever
    // if it hangs up meanwhile.
    const bool on_wayland = std::string_view(SDL_GetCurrentVideoDriver()) == "wayland";
    const int wayland_connection = on_wayland ? start.wayland_connection : -1;
    {
        const ExitOnCompositorHangUp watch(wayland_connection);
        parts.window.reset(SDL_CreateWindow("Spindles", SDL_WINDOWPOS_CENTERED,
                                            SDL_WINDOWPOS_CENTERED, size.width, size.height,
                                            flags));
    }
    SDL_Window* const window = parts.window.get();
    if (window != nullptr) keep_running_after_display_loss(window);
    if (auto failed = failed_display(parts)) return std::move(*failed);
    if (window == nullptr) {
        return window_failed(with_open_files_cause("the window could not be created"));
    }
    exit_on_display_loss_during([&] { set_icon(window, options.icon); });
    // OpenGL's libraries may crash on a connection lost under them, and
    // SDL's OpenGL renderer on X11 writes the icon again, to the window it
    // makes again.
    exit_on_display_loss_during([&] { parts.renderer = create_renderer(window, renderer_choice); });
    if (auto failed = failed_display(parts)) return std::move(*failed);
    if (parts.renderer) {
        survive_display_loss(
            [&] { parts.picture = PictureRenderer::create(parts.renderer.get()); });
    }
    if (auto failed = failed_display(parts)) return std::move(*failed);
    if (!parts.picture) return unexplained();
    std::string not_shown;
    {
        const ExitOnCompositorHangUp watch(wayland_connection);
        not_shown = show_new_window(window, usable);
    }
    if (auto failed = failed_display(parts)) return std::move(*failed);
    if (!not_shown.empty()) return window_failed(std::move(not_shown));
    SDL_StartTextInput();
    auto device = std::unique_ptr<WindowDevice>(new WindowDevice(std::move(parts), clock.now()));
    device->measure_vsync(clock);
    // The device, gone, abandons its parts on a lost display as it always
    // does.
    if (auto failed = failed_display()) return std::move(*failed);
    return present_on(std::move(device), clock);
}

WindowDevice::WindowDevice(WindowParts parts, Deadline opened)
    : parts_(std::move(parts)),
      display_watch_(window()),
      pointer_(window(), opened),
      refresh_period_(refresh_period_of(0)) {
    update_refresh_period();
}

WindowDevice::~WindowDevice() {
    // A display that refused a request is still there, and is closed as
    // usual.
    if (display_was_lost()) parts_.abandon();
}

void WindowDevice::update_refresh_period() {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window());
    const int hz =
        (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0) ? mode.refresh_rate : 0;
    refresh_period_ = refresh_period_of(hz);
}

void WindowDevice::measure_vsync(Clock& clock) {
    // A short burst of black frames, presented back to back: with a real
    // vsync each one waits for the display's refresh.
    constexpr int WARM_UP = 2;
    constexpr int MEASURED = 10;
    std::vector<Clock::duration> intervals;
    survive_display_loss([&] {
        auto previous = clock.now();
        for (int i = 0; i < WARM_UP + MEASURED; ++i) {
            picture().draw();
            SDL_RenderPresent(renderer());
            const auto now = clock.now();
            if (i >= WARM_UP) intervals.push_back(now - previous);
            previous = now;
            if (display_was_lost()) return;
        }
        vsync_real_ = renderer_syncs_itself() && vsync_is_real(intervals, refresh_period_);
        if (!vsync_real_) SDL_RenderSetVSync(renderer(), 0);
    });
}

bool WindowDevice::renderer_syncs_itself() const {
    // Where the renderer's driver refuses vsync, SDL imitates it with a sleep
    // of whole milliseconds (62.5 frames a second for 60 Hz) and still
    // reports it: only a swap interval the driver took can be real.
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer(), &info) != 0 || info.name == nullptr) return false;
    const std::string_view name = info.name;
    if (name == "software") return false;
    if (name.starts_with("opengl")) return SDL_GL_GetSwapInterval() != 0;
    return true;
}

bool WindowDevice::within_useful_size() {
    std::vector<PixelRect> displays;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(i, &bounds) == 0)
            displays.push_back({bounds.x, bounds.y, bounds.w, bounds.h});
    }
    const WindowSize largest =
        largest_useful_window(displays, {.width = INITIAL_WIDTH, .height = INITIAL_HEIGHT});
    WindowSize size;
    SDL_GetWindowSize(window(), &size.width, &size.height);
    const WindowSize allowed = within(size, largest);
    if (allowed == size) return true;
    // Drawn at that size, SDL would make the window's pixels first; shrunk
    // before, it never does. The resize that follows redraws.
    SDL_SetWindowSize(window(), allowed.width, allowed.height);
    redraw_needed_ = true;
    return false;
}

bool WindowDevice::visible() const {
    return (SDL_GetWindowFlags(window()) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
}

void WindowDevice::report_failed_display() {
    if (display_failed_) return;
    const auto failure = display_failure();
    if (!failure) return;
    display_failed_ = true;
    throw IllegalFunctionCall(*failure);
}

Showing WindowDevice::stage_page(const Page& page) {
    if (display_failed_) return Showing::nothing;
    if (!display_watch_.still_there()) {
        report_failed_display();
        return Showing::nothing;
    }
    picture().set_page(page);
    staged_shown_ = false;
    if (!survive_display_loss([&] {
            staged_shown_ = visible() && within_useful_size();
            if (staged_shown_) picture().draw();
        })) {
        report_failed_display();
        return Showing::nothing;
    }
    // Hidden or minimised, nothing waits for a refresh: the beat is kept by
    // sleeping for it, so that playback neither spins nor races.
    return vsync_real_ && staged_shown_ ? Showing::on_the_refresh : Showing::on_the_beat;
}

void WindowDevice::show_staged() {
    if (staged_shown_) survive_display_loss([&] { SDL_RenderPresent(renderer()); });
    report_failed_display();
}

void WindowDevice::stop_waiting_for_the_refresh() {
    vsync_real_ = false;
    SDL_RenderSetVSync(renderer(), 0);
}

void WindowDevice::show_pixels(const Page& page) {
    if (display_failed_) return;
    picture().set_page(page);
    redraw();
    report_failed_display();
}

void WindowDevice::redraw() {
    redraw_needed_ = false;
    if (display_failed_) return;
    survive_display_loss([this] {
        if (!visible() || !within_useful_size()) return;
        picture().draw();
        SDL_RenderPresent(renderer());
    });
}

void WindowDevice::toggle_fullscreen() {
    const bool fullscreen = (SDL_GetWindowFlags(window()) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window(), fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    redraw_needed_ = true;
}

void WindowDevice::handle(const SDL_Event& event, Deadline now, KeyboardBuffer* keys) {
    switch (event.type) {
        case SDL_QUIT:
            // Also all that SDL says of a Wayland connection that failed:
            // that is reported as the display's loss once the events are
            // handled.
            if (!display_watch_.still_there()) return;
            throw ProgramEnded{0};
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    throw ProgramEnded{0};
                case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                    update_refresh_period();
                    redraw_needed_ = true;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    redraw_needed_ = true;
                    break;
                default:
                    break;
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            picture().forget_kept_pages();
            redraw_needed_ = true;
            break;
        case SDL_KEYDOWN: {
            const auto meaning = meaning_of_key_down(event.key.keysym, event.key.repeat != 0);
            if (meaning.toggles_fullscreen) toggle_fullscreen();
            if (meaning.key && keys != nullptr) keys->push(*meaning.key);
            break;
        }
        case SDL_MOUSEMOTION:
            pointer_.moved(now);
            break;
        case SDL_TEXTINPUT:
            if (keys != nullptr) {
                for (const auto& key : keys_of_text(event.text.text)) keys->push(key);
            }
            break;
        default:
            break;
    }
}

void WindowDevice::handle_events(Deadline now, EventScope scope, KeyboardBuffer* keys) {
    // The wait for a beat leaves every event for the frame's first look at
    // the keyboard.
    if (scope == EventScope::no_input) return;
    // A display that only refused a request still sends its events: a close
    // still ends the fatal path's wait. One that went away sends none.
    if (!display_watch_.still_there()) {
        report_failed_display();
        return;
    }
    SDL_Event event;
    if (!survive_display_loss([&] {
            while (!display_was_lost() && SDL_PollEvent(&event) == 1) handle(event, now, keys);
            if (!display_was_lost()) pointer_.update(now);
            if (!display_was_lost()) {
                screensaver_.follow((SDL_GetWindowFlags(window()) & SDL_WINDOW_FULLSCREEN) != 0);
            }
        })) {
        report_failed_display();
        return;
    }
    report_failed_display();
    if (redraw_needed_) redraw();
}

EventWait WindowDevice::wait_for_events(Deadline now, Deadline until, EventScope scope) {
    if (scope == EventScope::no_input) return EventWait::use_the_clock;
    if (!display_watch_.still_there()) return EventWait::display_gone;
    // Sleeps until the display sends something or the deadline passes: on
    // the connection, or in SDL's own wait where there is none to watch (in
    // whole milliseconds, leaving the event for the next handling, the rest
    // on the clock). A still pointer due to go away wakes it earlier.
    const Deadline wake = std::min(until, pointer_.next_change(now).value_or(until));
    if (display_watch_.wait_for_input(wake - now)) return EventWait::looked;
    const auto whole_ms = std::chrono::duration_cast<std::chrono::milliseconds>(wake - now);
    if (whole_ms.count() < 1) {
        if (wake == until) return EventWait::use_the_clock;
        std::this_thread::sleep_for(wake - now);
    } else {
        survive_display_loss(
            [&] { SDL_WaitEventTimeout(nullptr, static_cast<int>(whole_ms.count())); });
    }
    return EventWait::looked;
}

WindowOpening open_window(const WindowOptions& options, Clock& clock) {
    return WindowDevice::open(options, clock);
}

}  // namespace window
