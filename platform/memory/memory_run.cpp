#include "platform/memory/memory_run.h"

#include <memory>

#include "platform/core/presenter.h"
#include "platform/core/program_ended.h"

namespace memory {

MemoryRun::MemoryRun()
    : host_(
          [this]() -> std::unique_ptr<Screen> {
              if (!has_display_) return nullptr;
              auto device = std::make_unique<RecordingDevice>(log_, &device_);
              device_ = device.get();
              return present_on(std::move(device), clock_);
          },
          keys_, clock_, text_screen_),
      logged_(host_, log_) {}

void MemoryRun::LoggedPlatform::select_screen(int mode, int active_page, int visual_page) {
    log_.record(SelectScreen{active_page, visual_page});
    host_.select_screen(mode, active_page, visual_page);
}

void MemoryRun::LoggedPlatform::clear_screen() {
    const PagedDisplay& display = host_.display();
    log_.record(ClearScreen{display.in_graphics_mode() ? std::optional<int>(display.active_page())
                                                       : std::nullopt});
    host_.clear_screen();
}

void MemoryRun::LoggedPlatform::set_window(float x1, float y1, float x2, float y2) {
    host_.set_window(x1, y1, x2, y2);
}

void MemoryRun::LoggedPlatform::plot(float x, float y, int colour) {
    ++plots_;
    if (log_.recording()) {
        // Only the log needs to know whether a pixel was set: with the log
        // off (benchmarks) the point is not mapped a second time.
        // The display refuses a plot outside graphics mode and sets no pixel
        // for a point off the screen; it sets one for any other.
        const PagedDisplay& display = host_.display();
        const bool drawn = display.in_graphics_mode() && display.pixel_of(x, y).has_value();
        log_.record(Plot{display.active_page(), x, y, drawn});
    }
    host_.plot(x, y, colour);
}

void MemoryRun::LoggedPlatform::copy_page(int source, int destination) {
    log_.record(CopyPage{source, destination});
    host_.copy_page(source, destination);
}

KeyString MemoryRun::LoggedPlatform::poll_key() {
    const KeyString key = host_.poll_key();
    log_.record(Poll{key});
    return key;
}

void MemoryRun::LoggedPlatform::terminate() {
    log_.record(Terminate{});
    host_.terminate();
}

void MemoryRun::LoggedPlatform::idle_step() {
    log_.record(IdleSteps{1});
    host_.idle_step();
}

RunOutcome run_until_end(const std::function<void()>& routine) {
    try {
        routine();
    } catch (const ProgramEnded& end) {
        return {true, end.status};
    } catch (const RunStopped&) {
        return {false, -1};
    }
    return {false, -1};
}

}  // namespace memory
