/*
 * Shows pages in an SDL window and turns SDL's events into keys, redraws and the end of the
 * program. A page is set, drawn and presented either through the shared images or through SDL's
 * renderer, and whether shared_ is null decides which at each step. Staging draws a page and
 * show_staged presents it, while redraw does both at once for events that spoiled the window.
 * Until measure_vsync has found a real vsync, staged pages go by the beat. Event handling collects
 * its redraws in redraw_needed_, and closing frees the parts in the reverse order of their making.
 */
#include "platform/window/window_device.h"

#include <algorithm>
#include <chrono>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/core/frame_pacer.h"
#include "platform/core/program_ended.h"
#include "platform/window/key_mapping.h"
#include "platform/window/vsync_check.h"
#include "platform/window/window_making.h"
#include "platform/window/window_size_limit.h"

namespace window {

// Members are initialised in the order they are declared, so parts_ already holds the window when
// pointer_ asks for it. The period made from 0 Hz stands only until update_refresh_period below.
WindowDevice::WindowDevice(WindowParts parts, Deadline opened)
    : parts_(std::move(parts)), pointer_(window(), opened), refresh_period_(refresh_period_of(0)) {
    update_refresh_period();
    WindowSize size;
    SDL_GetWindowSize(window(), &size.width, &size.height);
    const WindowSize least = least_window(size);
    SDL_SetWindowMinimumSize(window(), least.width, least.height);
    // SDL sends SDL_TEXTINPUT, from which handle takes typed characters, only while text input is
    // on.
    SDL_StartTextInput();
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer(), &info) == 0 && info.name != nullptr &&
        std::string_view(info.name) == "software") {
        shared_ = SharedPagePicture::create(window());
    }
    // Last, so that under a low limit of open files the window has its own
    // first: it goes on without pads.
    gamepads_.emplace();
}

void WindowDevice::set_page(const Page& page) {
    if (shared_) {
        shared_->set_page(page);
    } else {
        picture().set_page(page);
    }
}

void WindowDevice::draw_picture() {
    if (shared_) {
        int width = 0;
        int height = 0;
        SDL_GetWindowSizeInPixels(window(), &width, &height);
        if (shared_->draw(width, height)) return;
        // The server has no room for an image: SDL draws from now on.
        picture().set_page(shared_->page());
        // Freed only after its page was handed to SDL's picture. present_picture then finds null
        // and presents through SDL within the same frame.
        shared_.reset();
    }
    picture().draw();
}

void WindowDevice::present_picture() {
    if (shared_) {
        shared_->present();
    } else {
        SDL_RenderPresent(renderer());
    }
}

void WindowDevice::abandon() {
    if (shared_) shared_->abandon();
    if (gamepads_) gamepads_->abandon();
    parts_.abandon();
}

void WindowDevice::update_refresh_period() {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window());
    // Where SDL can tell neither the display nor its mode, the rate is 0, as in the constructor.
    const int hz =
        (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0) ? mode.refresh_rate : 0;
    refresh_period_ = refresh_period_of(hz);
}

void WindowDevice::measure_vsync(Clock& clock) {
    // False first, so that the early return below leaves the beat in charge.
    vsync_real_ = false;
    if (!renderer_syncs_itself()) {
        SDL_RenderSetVSync(renderer(), 0);
        return;
    }
    // With a real vsync each present waits for the display's refresh.
    constexpr int WARM_UP = 2;
    // Twelve presents are made and the last ten timed. At 60 Hz, a period of about 16.7 ms, their
    // median must lie between about 12.5 and 25 ms to count as real.
    constexpr int MEASURED = 10;
    std::vector<Clock::duration> intervals;
    auto previous = clock.now();
    for (int i = 0; i < WARM_UP + MEASURED; ++i) {
        picture().draw();
        SDL_RenderPresent(renderer());
        const auto now = clock.now();
        if (i >= WARM_UP) intervals.push_back(now - previous);
        previous = now;
    }
    vsync_real_ = vsync_is_real(intervals, refresh_period_);
    // Switched off, so that a present does not add a wait of its own to the beat's.
    if (!vsync_real_) SDL_RenderSetVSync(renderer(), 0);
}

bool WindowDevice::renderer_syncs_itself() const {
    // Where the renderer's driver refuses vsync, SDL imitates it with a sleep
    // of whole milliseconds (62.5 frames a second for 60 Hz) and still
    // reports it: only a swap interval the driver took can be real.
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer(), &info) != 0 || info.name == nullptr) return false;
    const std::string_view name = info.name;
    if (name == "software") return false;
    // Takes in the OpenGL ES renderers by the same prefix. An interval of -1, adaptive vsync,
    // counts as well as 1.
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
    const WindowSize largest = largest_useful_window(displays, PREFERRED_SIZE);
    WindowSize size;
    SDL_GetWindowSize(window(), &size.width, &size.height);
    const WindowSize allowed = within(size, largest);
    if (allowed == size) return true;
    // Drawn at that size, SDL would make the window's pixels first; shrunk
    // before, it never does. The resize that follows redraws.
    SDL_SetWindowSize(window(), allowed.width, allowed.height);
    // redraw cleared this flag before it called here, so setting it keeps the skipped page due at
    // the next handling of events.
    redraw_needed_ = true;
    return false;
}

bool WindowDevice::visible() const {
    return (SDL_GetWindowFlags(window()) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
}

Showing WindowDevice::stage_page(const Page& page) {
    if (window() == nullptr) return Showing::nothing;
    // Set even for a hidden window, so that the redraw after it is shown again has the latest
    // page.
    set_page(page);
    // Visibility is tested first, so a hidden or minimised window is not asked to shrink.
    staged_shown_ = visible() && within_useful_size();
    if (staged_shown_) draw_picture();
    // Hidden or minimised, nothing waits for a refresh: the beat is kept by
    // sleeping for it, so that playback neither spins nor races.
    return vsync_real_ && staged_shown_ ? Showing::on_the_refresh : Showing::on_the_beat;
}

void WindowDevice::show_staged() {
    // A page that was staged but not drawn must not be presented: the renderer would show whatever
    // it held before.
    if (window() != nullptr && staged_shown_) present_picture();
}

void WindowDevice::stop_waiting_for_the_refresh() {
    vsync_real_ = false;
    if (window() != nullptr) SDL_RenderSetVSync(renderer(), 0);
}

void WindowDevice::show_pixels(const Page& page) {
    if (window() == nullptr) return;
    set_page(page);
    redraw();
}

void WindowDevice::redraw() {
    // Cleared before within_useful_size, which may set it again. A hidden window can do without
    // it, as its shown or restored event sets it anew.
    redraw_needed_ = false;
    if (!visible() || !within_useful_size()) return;
    draw_picture();
    present_picture();
}

void WindowDevice::toggle_fullscreen() {
    const bool fullscreen = (SDL_GetWindowFlags(window()) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window(), fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    redraw_needed_ = true;
}

// With null `keys`, typed keys and pad presses are dropped, but closing, fullscreen and redraws
// still work.
void WindowDevice::handle(const SDL_Event& event, Deadline now, KeyboardBuffer* keys) {
    switch (event.type) {
        case SDL_QUIT:
            // The exception leaves handle_events at once: events still queued are not handled, and
            // no redraw follows.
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
            // A reset loses what the renderer's textures held, so pages kept from before cannot be
            // shown again and must be made anew.
            picture().forget_kept_pages();
            if (shared_) shared_->forget_kept_pages();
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
                // One text event may carry several characters, each pushed in its order.
                for (const auto& key : keys_of_text(event.text.text)) keys->push(key);
            }
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // gamepads_ is empty once close_window ran, but handle_events returns before this for
            // a window that is gone.
            gamepads_->plugged_in();
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            // On removal SDL gives the pad's instance id here, not the device index it gives when
            // one is added.
            gamepads_->unplugged(event.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            if (const auto key = key_of_gamepad_button(event.cbutton.button);
                key && keys != nullptr)
                keys->push(*key);
            break;
        default:
            break;
    }
}

void WindowDevice::handle_events(Deadline now, EventScope scope, KeyboardBuffer* keys) {
    // The wait for a beat leaves every event for the frame's first look at
    // the keyboard.
    if (scope == EventScope::no_input || window() == nullptr) return;
    SDL_Event event;
    while (SDL_PollEvent(&event) == 1) handle(event, now, keys);
    pointer_.update(now);
    screensaver_.follow((SDL_GetWindowFlags(window()) & SDL_WINDOW_FULLSCREEN) != 0);
    // Once, after the queue is empty, so that a burst of resize events costs one redraw.
    if (redraw_needed_) redraw();
}

Deadline WindowDevice::wake_by(Deadline now, Deadline until) const {
    // A still pointer due to go away wakes the wait earlier.
    return std::min(until, pointer_.next_change(now).value_or(until));
}

EventWait WindowDevice::wait_for_events(Deadline now, Deadline until, EventScope scope) {
    if (scope == EventScope::no_input) return EventWait::use_the_clock;
    if (window() == nullptr) return EventWait::display_gone;
    // SDL's wait leaves the event for the next handling.
    const Deadline wake = wake_by(now, until);
    // Rounded down, so SDL's wait does not aim past the deadline: of 2.7 ms it waits 2, and a
    // later call finds the 0.7 left.
    const auto whole_ms = std::chrono::duration_cast<std::chrono::milliseconds>(wake - now);
    if (whole_ms.count() < 1) {
        // Less than a millisecond before `until` is left to the caller's clock. Before a pointer
        // change it is slept here, so that the next handling of events can hide the pointer on
        // time.
        if (wake == until) return EventWait::use_the_clock;
        std::this_thread::sleep_for(wake - now);
    } else {
        SDL_WaitEventTimeout(nullptr, static_cast<int>(whole_ms.count()));
    }
    return EventWait::looked;
}

// What was made from the window goes before it: the picture uses the renderer, and the renderer
// draws to the window.
void WindowDevice::close_window() {
    gamepads_.reset();
    shared_.reset();
    parts_.picture.reset();
    parts_.renderer.reset();
    parts_.window.reset();
}

void WindowDevice::close_video() {
    parts_.video = VideoSubsystem();
}

// The window must be gone before the video subsystem it lives on is shut down.
void WindowDevice::finish() {
    close_window();
    close_video();
}

}  // namespace window
