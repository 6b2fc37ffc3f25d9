// A run that the program ended by itself is finished by its screen (a
// recorder writes its file then); one that failed or was ended by a signal is
// not, and a finish that fails fails the run.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/host.h"
#include "platform/core/presenter.h"
#include "platform/core/run_to_exit.h"
#include "platform/core/virtual_clock.h"
#include "platform/memory/recording_text_screen.h"
#include "platform/memory/scripted_keys.h"
#include "tests/core/scripted_device.h"

namespace {

using namespace std::chrono_literals;

TEST(PresenterFinish, TellsTheLastStayFirstAndOnlyOnce) {
    VirtualClock clock;
    auto owned = std::make_unique<ScriptedDevice>(clock);
    // Both lists are shared with the device, so these copies can still be read once the presenter,
    // which takes the device over, has been destroyed at the end of the inner block.
    const auto stays = owned->stays;
    const auto finished = owned->finished;
    {
        Presenter presenter(std::move(owned), clock);
        presenter.present_page(Page{});
        clock.advance(40ms);
        // Called while the presenter still lives, so its destructor runs after a finish. A close
        // that told the stay again would leave a second entry beside the 3.
        presenter.finish();
    }
    EXPECT_EQ(*stays, (std::vector<long>{3})) << "not told again at the close";
    EXPECT_EQ(*finished, (std::vector<std::size_t>{1}));
}

TEST(PresenterFinish, NotForALostDisplayNorAfterTheMessage) {
    VirtualClock clock;
    auto lost = std::make_unique<ScriptedDevice>(clock);
    ScriptedDevice& device = *lost;
    const auto finished_lost = lost->finished;
    Presenter after_loss(std::move(lost), clock);
    // Set through the reference because the presenter owns the device by now. The present then
    // fails at its stage step, and the finish after it must neither throw nor reach the device.
    device.display_lost_in = ScriptedDevice::Call::stage;
    EXPECT_THROW(after_loss.present_page(Page{}), IllegalFunctionCall);
    after_loss.finish();
    EXPECT_TRUE(finished_lost->empty());

    auto messaged = std::make_unique<ScriptedDevice>(clock);
    const auto finished_messaged = messaged->finished;
    Presenter after_message(std::move(messaged), clock);
    // This page goes out normally, so only the preparation for a message can be what keeps the
    // finish from the device.
    after_message.present_page(Page{});
    after_message.prepare_for_message();
    after_message.finish();
    EXPECT_TRUE(finished_messaged->empty());
}

// A host whose screen, opened at the first select_screen, is a scripted
// device behind the presenter.
class FinishingHost : public testing::Test {
  protected:
    // The opening function only runs at select_screen in the body, when every member it writes to
    // has been initialised.
    FinishingHost()
        : host_(
              [this] {
                  auto owned = std::make_unique<ScriptedDevice>(clock_);
                  device_ = owned.get();
                  finished_ = owned->finished;
                  return present_on(std::move(owned), clock_);
              },
              keys_, clock_, text_) {
        host_.select_screen(Platform::GRAPHICS_MODE, 1, 0);
    }

    VirtualClock clock_;
    memory::ScriptedKeys keys_;
    memory::RecordingTextScreen text_;
    ScriptedDevice* device_ = nullptr;
    std::shared_ptr<std::vector<std::size_t>> finished_;
    // Declared last, so that it is built after the clock, keys and text screen passed to it, and
    // destroyed before them.
    Host host_;
};

TEST_F(FinishingHost, FinishesARunTheProgramEnded) {
    const ProgramEnded end = finish_to_exit(host_, text_, ProgramEnded{0});
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(finished_->size(), 1u);
    EXPECT_EQ(text_.text(), "");
}

TEST_F(FinishingHost, LeavesAFailedOrSignalledRunUnfinished) {
    // Both endings go through the same host, and the one check at the end covers them together: a
    // finish by either would leave an entry.
    EXPECT_EQ(finish_to_exit(host_, text_, ProgramEnded{1}).status, 1);
    const ProgramEnded signalled = finish_to_exit(host_, text_, ProgramEnded::by_signal(15));
    // A signalled run exits with 128 plus the signal, here 143, and keeps the signal's number
    // beside it.
    EXPECT_EQ(signalled.status, 128 + 15);
    EXPECT_EQ(signalled.signal_number, 15);
    EXPECT_TRUE(finished_->empty());
}

TEST_F(FinishingHost, AFailedFinishFailsTheRunWithItsMessage) {
    // The device's text reaches the text screen with the program's name before it and a newline
    // after it, and the status 0 passed in becomes 1.
    device_->finish_fails = "cannot write /x: No space left on device";
    const ProgramEnded end = finish_to_exit(host_, text_, ProgramEnded{0});
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.signal_number, 0);
    EXPECT_EQ(text_.text(), "spindles: cannot write /x: No space left on device\n");
}

}  // namespace
