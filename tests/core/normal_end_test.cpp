// The program's own end (Enter, Esc, the end of the input, a close) over the
// real host and presenter, as main runs it: a success only where the screen
// finishes with its display still there; else the fatal path.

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
    std::optional<std::string> display_gone_at_finish;
    std::shared_ptr<std::vector<std::size_t>> finished;
    Host host{[this] {
                  auto opened = std::make_unique<ScriptedDevice>(clock);
                  opened->display_gone_at_finish = display_gone_at_finish;
                  finished = opened->finished;
                  return present_on(std::move(opened), clock);
              },
              keys, clock, text_screen};

    ProgramEnded run(const EndCase& c) {
        keys.end_input_at(1);
        return finish_to_exit(host, text_screen, run_to_exit(host, text_screen, [&] {
                                  host.select_screen(Platform::GRAPHICS_MODE, 1, 0);
                                  c.end(host);
                              }));
    }
};

class NormalEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(NormalEnd, WithTheDisplayThereIsASuccess) {
    EndedRun run;
    const ProgramEnded end = run.run(GetParam());
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(end.signal_number, 0);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.finished->size(), 1u);
    EXPECT_EQ(run.text_screen.text(), "");
    EXPECT_EQ(run.keys.fatal_waits(), 0);
}

TEST_P(NormalEnd, WithTheDisplayFoundGoneTakesTheFatalPath) {
    EndedRun run;
    run.display_gone_at_finish = GONE;
    const ProgramEnded end = run.run(GetParam());
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.signal_number, 0);
    EXPECT_EQ(run.text_screen.text(), std::string("Illegal function call\n") + GONE +
                                          "\nHit any key to return to system\n");
    EXPECT_EQ(run.keys.fatal_waits(), 1);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.finished->size(), 1u);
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
        run.display_gone_at_finish = GONE;
        const ProgramEnded end = run.run(c);
        EXPECT_NE(end.status, 0) << c.name;
        ASSERT_TRUE(run.finished) << c.name;
        EXPECT_TRUE(run.finished->empty()) << c.name;
        EXPECT_EQ(run.text_screen.text().find(GONE), std::string::npos) << c.name;
    }
}

}  // namespace
