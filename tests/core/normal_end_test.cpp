// The program's own end (Enter, Esc, the end of the input, a close) over the
// real host and presenter: a success only where the screen closes with its
// display still there; else the fatal path.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/core/host.h"
#include "platform/core/presenter.h"
#include "platform/core/program_ended.h"
#include "platform/core/run_to_exit.h"
#include "platform/core/virtual_clock.h"
#include "platform/memory/recording_text_screen.h"
#include "platform/memory/scripted_keys.h"
#include "tests/core/scripted_device.h"
#include "tests/support/case_name.h"

namespace {

constexpr const char* GONE = "in the window: the X display :5 went away";

struct EndCase {
    const char* name;
    // Ends the program once the graphics mode is on.
    std::function<void(Platform&)> end;
};

const EndCase ENDS[] = {
    // Enter and Esc.
    {"terminate", [](Platform& p) { p.terminate(); }},
    // The first poll finds the input ended.
    {"end_of_input", [](Platform& p) { p.poll_key(); }},
    // What a device throws when its window is closed.
    {"a_close", [](Platform&) { throw ProgramEnded{0}; }},
};

// One run on a scripted device whose display is there at the end, or found
// gone there.
struct EndedRun {
    VirtualClock clock;
    memory::ScriptedKeys keys;
    memory::RecordingTextScreen text_screen;
    ScriptedDevice::Ending ending;
    std::optional<std::string> gone_at_close;
    Host host{[this] {
                  auto opened = std::make_unique<ScriptedDevice>(clock);
                  opened->ending = &ending;
                  opened->gone_at_close = gone_at_close;
                  return present_on(std::move(opened), clock);
              },
              keys, clock, text_screen};

    ProgramEnded run(const EndCase& c) {
        keys.end_input_at(1);
        return run_to_exit(host, text_screen, [&] {
            host.select_screen(Platform::GRAPHICS_MODE, 1, 0);
            c.end(host);
        });
    }
};

class NormalEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(NormalEnd, WithTheDisplayThereIsASuccessOnceTheScreenIsClosed) {
    EndedRun run;
    const ProgramEnded end = run.run(GetParam());
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(end.signal_number, 0);
    EXPECT_EQ(run.ending.normal_closes, 1);
    EXPECT_TRUE(run.ending.destroyed) << "the screen outlived its close";
    EXPECT_EQ(run.text_screen.text(), "");
    EXPECT_EQ(run.keys.fatal_waits(), 0);
}

TEST_P(NormalEnd, WithTheDisplayFoundGoneTakesTheFatalPath) {
    EndedRun run;
    run.gone_at_close = GONE;
    const ProgramEnded end = run.run(GetParam());
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.signal_number, 0);
    EXPECT_EQ(run.text_screen.text(), std::string("Illegal function call\n") + GONE +
                                          "\nHit any key to return to system\n");
    EXPECT_EQ(run.keys.fatal_waits(), 1);
    EXPECT_EQ(run.ending.normal_closes, 1);
    // Closed by the fatal path after its key, not twice over.
    EXPECT_TRUE(run.ending.destroyed);
}

INSTANTIATE_TEST_SUITE_P(Ends, NormalEnd, ::testing::ValuesIn(ENDS), CaseName{});

// Neither a signal nor the fatal path is a normal end: the screen is left to
// its destructor, and a display gone then changes nothing.
TEST(NotANormalEnd, NeverAsksTheDisplayAtTheEnd) {
    const EndCase others[] = {
        {"a_signal", [](Platform&) { throw ProgramEnded::by_signal(15); }},
        {"the_fatal_path", [](Platform& p) { p.copy_page(9, 0); }},
    };
    for (const auto& c : others) {
        EndedRun run;
        run.gone_at_close = GONE;
        const ProgramEnded end = run.run(c);
        EXPECT_NE(end.status, 0) << c.name;
        EXPECT_EQ(run.ending.normal_closes, 0) << c.name;
        EXPECT_EQ(run.text_screen.text().find(GONE), std::string::npos) << c.name;
    }
}

}  // namespace
