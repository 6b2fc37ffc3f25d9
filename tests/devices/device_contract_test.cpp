// The display device contract, the same cases for every device that runs in
// a unit test, each shown through the presenter as the program shows it: the
// beat, a late frame, keys typed during the wait for a beat, a lost display,
// and the fatal path's message. The terminal runs on a pseudo-terminal of
// its own in a child process, on the host's real clock; the recording in
// memory runs here, on the virtual one, where every moment is exact.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/illegal_function_call.h"
#include "platform/core/presenter.h"
#include "platform/core/virtual_clock.h"
#include "platform/memory/recording_device.h"
#include "platform/terminal/terminal_device.h"
#include "tests/support/case_name.h"
#include "tests/support/forked_child.h"
#include "tests/support/sync_terminfo.h"
#include "tests/support/terminal_frame_floor.h"

namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;

// What a case found, one line each, to be checked where the test runs.
struct Findings {
    std::vector<std::pair<bool, std::string>> checks;
    void check(bool held, const std::string& what) { checks.emplace_back(held, what); }
};

// One device type as the cases drive it, opened and shown through a
// presenter on `clock`.
class DeviceUnderTest {
  public:
    virtual ~DeviceUnderTest() = default;
    virtual Clock& clock() = 0;
    // Whether the clock is the virtual one, on which every moment is exact;
    // on the real one only what cannot come sooner is certain.
    virtual bool exact() const = 0;
    virtual Presenter& presenter() = 0;
    // A key typed on the device, there to be read once this returns.
    virtual void type(char key) = 0;
    // Makes the display go away; false where the device has no such loss.
    virtual bool lose_display() = 0;
    // The pages that reached the display since the last call.
    virtual long pages_drawn() = 0;
    // Whether the display was made readable for the message since the last
    // call.
    virtual bool left_for_the_message() = 0;
};

Clock::duration since(Clock& clock, Deadline from) {
    return clock.now() - from;
}

std::string in_us(Clock::duration span) {
    return std::to_string(std::chrono::duration_cast<microseconds>(span).count()) + " us";
}

// On the real clock a later wake-up is always possible, never an earlier
// one (but for the present's own few microseconds after the beat).
void check_moment(Findings& found, const DeviceUnderTest& device, Clock::duration moment,
                  Clock::duration expected, const std::string& what) {
    const bool held = device.exact() ? moment == expected : moment >= expected - 1ms;
    found.check(held, what + ": " + in_us(moment) + ", expected " + in_us(expected));
}

const Page& page(int n) {
    return terminal_floor::playback_page(n);
}

// Every device here is paced at 60 Hz.
const Clock::duration PERIOD = refresh_period_of(60);

// Changes made back to back go out one refresh apart.
void the_beat(DeviceUnderTest& device, Findings& found) {
    Presenter& presenter = device.presenter();
    presenter.present_page(page(0));
    const Deadline first = device.clock().now();
    for (int i = 1; i <= 3; ++i) {
        presenter.present_page(page(i));
        check_moment(found, device, since(device.clock(), first), i * PERIOD,
                     "change " + std::to_string(i));
    }
    const long drawn = device.pages_drawn();
    found.check(drawn == 4, std::to_string(drawn) + " pages drawn, not 4");
}

// A change ready after its refresh waits for the next one, never between.
void a_late_frame(DeviceUnderTest& device, Findings& found) {
    Presenter& presenter = device.presenter();
    presenter.present_page(page(0));
    const Deadline first = device.clock().now();
    device.clock().sleep_until(first + PERIOD * 3 / 2);
    presenter.present_page(page(1));
    check_moment(found, device, since(device.clock(), first), 2 * PERIOD, "the late change");
    const long drawn = device.pages_drawn();
    found.check(drawn == 2, std::to_string(drawn) + " pages drawn, not 2");
}

// A key typed while a change waits for its beat stays in the input for the
// frame's first look at the keyboard, which takes it.
void keys_during_the_beat(DeviceUnderTest& device, Findings& found) {
    Presenter& presenter = device.presenter();
    KeyboardBuffer keys;
    presenter.present_page(page(0));
    device.type('x');
    presenter.present_page(page(1));
    found.check(keys.take() == KeyString{}, "no key went to the buffer during the beat");
    presenter.handle_events_until(device.clock().now() + 20ms, &keys);
    found.check(keys.take() == KeyString::ordinary('x'), "the key was taken after the beat");
}

// The display goes: the program hears of it once; then nothing is drawn and
// no wait sleeps.
void a_lost_display(DeviceUnderTest& device, Findings& found) {
    Presenter& presenter = device.presenter();
    KeyboardBuffer keys;
    presenter.present_page(page(0));
    device.pages_drawn();
    if (!device.lose_display()) {
        found.check(false, "the device has no loss of its display to make");
        return;
    }
    int reports = 0;
    const auto count_reports = [&](const std::function<void()>& call) {
        try {
            call();
        } catch (const IllegalFunctionCall&) {
            ++reports;
        }
    };
    count_reports([&] { presenter.present_page(page(1)); });
    const Deadline after_the_loss = device.clock().now();
    for (int i = 2; i < 5; ++i) {
        count_reports([&] { presenter.present_page(page(i)); });
        count_reports([&] { presenter.refresh_pixels(page(i)); });
        count_reports([&] { presenter.handle_events_until(device.clock().now() + 10s, &keys); });
    }
    found.check(reports == 1, "reported " + std::to_string(reports) + " times");
    found.check(device.pages_drawn() == 0, "nothing drawn after the loss");
    const Clock::duration waited = since(device.clock(), after_the_loss);
    found.check(device.exact() ? waited == 0s : waited < 5s,
                "waited " + in_us(waited) + " after the loss");
}

// The message is made readable, and no page drawn over it.
void the_message(DeviceUnderTest& device, Findings& found) {
    Presenter& presenter = device.presenter();
    presenter.present_page(page(0));
    device.pages_drawn();
    device.left_for_the_message();
    presenter.prepare_for_message();
    found.check(device.left_for_the_message(), "the display made readable");
    presenter.present_page(page(1));
    presenter.refresh_pixels(page(2));
    found.check(device.pages_drawn() == 0, "nothing drawn after the message");
}

// The recording in memory, on the virtual clock.
class RecordingInMemory final : public DeviceUnderTest {
  public:
    RecordingInMemory() {
        auto owned = std::make_unique<memory::RecordingDevice>(log_, &device_);
        device_ = owned.get();
        presenter_ = std::make_unique<Presenter>(std::move(owned), clock_);
    }
    Clock& clock() override { return clock_; }
    bool exact() const override { return true; }
    Presenter& presenter() override { return *presenter_; }
    void type(char key) override {
        device_->type_on_screen(KeyString::ordinary(static_cast<std::uint8_t>(key)));
    }
    bool lose_display() override {
        device_->lose_display();
        return true;
    }
    long pages_drawn() override { return since_last(device_->pages_presented(), pages_); }
    bool left_for_the_message() override {
        return since_last(device_->messages_prepared(), messages_) > 0;
    }

  private:
    static long since_last(long now, long& before) {
        const long added = now - before;
        before = now;
        return added;
    }

    memory::EventLog log_;
    VirtualClock clock_;
    memory::RecordingDevice* device_ = nullptr;
    std::unique_ptr<Presenter> presenter_;
    long pages_ = 0;
    long messages_ = 0;
};

// The terminal on the pseudo-terminal whose other side is `controller`, as
// the child's standard input and output, on the real clock.
class TerminalOnAPty final : public DeviceUnderTest {
  public:
    static constexpr char BEGIN_UPDATE[] = "\033[?2026h";
    static constexpr char LEAVE_ALTERNATE_SCREEN[] = "\033[?1049l";

    explicit TerminalOnAPty(int controller) : controller_(controller) {
        fcntl(controller_, F_SETFL, fcntl(controller_, F_GETFL) | O_NONBLOCK);
        auto opening = terminal::TerminalDevice::open(true);
        auto* device = std::get_if<std::unique_ptr<terminal::TerminalDevice>>(&opening);
        if (!device) std::_Exit(2);
        presenter_ = std::make_unique<Presenter>(std::move(*device), clock_);
        // Opening draws the blank screen: the cases count from there.
        take_output();
        output_.clear();
    }
    Clock& clock() override { return clock_; }
    bool exact() const override { return false; }
    Presenter& presenter() override { return *presenter_; }
    void type(char key) override {
        if (write(controller_, &key, 1) != 1) std::_Exit(3);
        // There on standard input before the call returns.
        pollfd typed{STDIN_FILENO, POLLIN, 0};
        poll(&typed, 1, 2000);
    }
    bool lose_display() override { return false; }
    long pages_drawn() override {
        take_output();
        long frames = 0;
        for (std::size_t at = output_.find(BEGIN_UPDATE); at != std::string::npos;
             at = output_.find(BEGIN_UPDATE, at + 1)) {
            ++frames;
        }
        output_.clear();
        return frames;
    }
    bool left_for_the_message() override {
        take_output();
        const bool left = output_.find(LEAVE_ALTERNATE_SCREEN) != std::string::npos;
        output_.clear();
        return left;
    }

  private:
    // What the terminal wrote, once it has stopped coming (a pseudo-terminal
    // passes bytes on a little later than they are written).
    void take_output() {
        char bytes[1 << 14];
        for (;;) {
            pollfd more{controller_, POLLIN, 0};
            if (poll(&more, 1, 100) <= 0) return;
            const ssize_t got = read(controller_, bytes, sizeof bytes);
            if (got <= 0) return;
            output_.append(bytes, static_cast<std::size_t>(got));
        }
    }

    int controller_;
    SystemClock clock_;
    std::unique_ptr<Presenter> presenter_;
    std::string output_;
};

struct ContractCase {
    const char* name;
    void (*run)(DeviceUnderTest&, Findings&);
};

void PrintTo(const ContractCase& c, std::ostream* out) {
    *out << c.name;
}

const ContractCase CASES[] = {
    {"the_beat", the_beat},
    {"a_late_frame", a_late_frame},
    {"keys_during_the_beat", keys_during_the_beat},
    {"a_lost_display", a_lost_display},
    {"the_message", the_message},
};

void expect_held(const Findings& found) {
    ASSERT_FALSE(found.checks.empty()) << "the case found nothing";
    for (const auto& [held, what] : found.checks) EXPECT_TRUE(held) << what;
}

// The case in a child on a pseudo-terminal of its own, its findings read
// back through a pipe, one line each.
Findings run_on_a_terminal(const ContractCase& c) {
    Findings found;
    const SyncTerminfo terminfo;
    // The pages are drawn before the child starts: it has a clock running.
    page(0);
    int controller = -1;
    int terminal_fd = -1;
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 24;
    int findings[2] = {-1, -1};
    if (openpty(&controller, &terminal_fd, nullptr, nullptr, &size) != 0 ||
        pipe2(findings, O_CLOEXEC) != 0) {
        found.check(false, "no pseudo-terminal");
        return found;
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(findings[0]);
        dup2(terminal_fd, STDIN_FILENO);
        dup2(terminal_fd, STDOUT_FILENO);
        close(terminal_fd);
        setenv("TERM", SyncTerminfo::TERM, 1);
        setenv("TERMINFO", terminfo.folder(), 1);
        Findings in_child;
        {
            TerminalOnAPty device(controller);
            c.run(device, in_child);
        }
        std::ostringstream lines;
        for (const auto& [held, what] : in_child.checks) lines << (held ? 1 : 0) << what << "\n";
        const std::string text = lines.str();
        const bool sent =
            write(findings[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        std::_Exit(sent ? 0 : 4);
    }
    close(terminal_fd);
    close(findings[1]);
    // The child's terminal is read by the child itself; this side only
    // keeps it open. A child that hangs is ended after a bound.
    constexpr int BOUND_MS = 30000;
    std::string text;
    char bytes[4096];
    for (;;) {
        pollfd more{findings[0], POLLIN, 0};
        if (poll(&more, 1, BOUND_MS) <= 0) {
            kill(child, SIGKILL);
            found.check(false, "the child hung");
            break;
        }
        const ssize_t got = read(findings[0], bytes, sizeof bytes);
        if (got <= 0) break;
        text.append(bytes, static_cast<std::size_t>(got));
    }
    close(findings[0]);
    int status = 0;
    waitpid(child, &status, 0);
    close(controller);
    found.check(WIFEXITED(status) && WEXITSTATUS(status) == 0,
                "the child ended with status " + std::to_string(status));
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) found.check(line[0] == '1', line.substr(1));
    }
    return found;
}

class RecordingInMemoryKeepsTheContract : public ::testing::TestWithParam<ContractCase> {};
class TerminalKeepsTheContract : public ::testing::TestWithParam<ContractCase> {};

TEST_P(RecordingInMemoryKeepsTheContract, InEachCase) {
    Findings found;
    RecordingInMemory device;
    GetParam().run(device, found);
    expect_held(found);
}

TEST_P(TerminalKeepsTheContract, InEachCase) {
    SKIP_WHERE_A_FORKED_CHILD_NEVER_RUNS();
    if (std::string(GetParam().name) == "a_lost_display") {
        // A terminal that went away takes no fatal path, whose message and
        // key would be on it: it ends the program at once (TerminalGone).
        GTEST_SKIP() << "the terminal's loss ends the program rather than taking the fatal path";
    }
    expect_held(run_on_a_terminal(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordingInMemoryKeepsTheContract, ::testing::ValuesIn(CASES),
                         CaseName{});
INSTANTIATE_TEST_SUITE_P(Cases, TerminalKeepsTheContract, ::testing::ValuesIn(CASES), CaseName{});

}  // namespace
