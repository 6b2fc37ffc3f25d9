#pragma once

#include <functional>

#include "platform/core/host.h"
#include "platform/core/virtual_clock.h"
#include "platform/memory/event_log.h"
#include "platform/memory/recording_device.h"
#include "platform/memory/recording_text_screen.h"
#include "platform/memory/scripted_keys.h"

namespace memory {

// The program's host in memory: the one host, over a recording device shown
// through the presenter, as every screen is, scripted keys and a virtual
// clock (the virtual refresh: nothing is slept). `platform()` is what the
// program runs on: the host, with every call logged on the way.
class MemoryRun {
  public:
    MemoryRun();
    MemoryRun(const MemoryRun&) = delete;
    MemoryRun& operator=(const MemoryRun&) = delete;

    Platform& platform() { return logged_; }
    Host& host() { return host_; }
    const PagedDisplay& display() const { return host_.display(); }
    ScriptedKeys& keys() { return keys_; }
    EventLog& log() { return log_; }
    const EventLog& log() const { return log_; }
    VirtualClock& clock() { return clock_; }
    RecordingTextScreen& text_screen() { return text_screen_; }
    // Null until the first select_screen opens it, and after it is closed.
    RecordingDevice* device() { return device_; }

    // Whether to keep the log (off for benchmarks).
    void set_recording(bool on) { log_.set_recording(on); }
    // The first select_screen finds no display.
    void without_display() { has_display_ = false; }

    long plots() const { return logged_.plots(); }

  private:
    // Logs each call, then hands it to the host.
    class LoggedPlatform final : public Platform {
      public:
        LoggedPlatform(Host& host, EventLog& log) : host_(host), log_(log) {}
        void select_screen(int mode, int active_page, int visual_page) override;
        void clear_screen() override;
        void set_window(float x1, float y1, float x2, float y2) override;
        void plot(float x, float y, int colour) override;
        void copy_page(int source, int destination) override;
        KeyString poll_key() override;
        [[noreturn]] void terminate() override;
        void idle_step() override;
        long plots() const { return plots_; }

      private:
        Host& host_;
        EventLog& log_;
        long plots_ = 0;
    };

    EventLog log_;
    VirtualClock clock_;
    ScriptedKeys keys_;
    RecordingTextScreen text_screen_;
    RecordingDevice* device_ = nullptr;
    bool has_display_ = true;
    Host host_;
    LoggedPlatform logged_;
};

struct RunOutcome {
    bool terminated = false;  // ended by the program itself
    int status = -1;
};

// Runs `routine` until the program ends or the test's poll limit stops it.
RunOutcome run_until_end(const std::function<void()>& routine);

}  // namespace memory
