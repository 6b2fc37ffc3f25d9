// The recorder as the program runs it: key scripts through the one host and
// the presenter into a file, held against the same scripts' runs in memory.

#include "platform/recorder/recorder_device.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/recorder/recorded_run.h"
#include "tests/support/case_name.h"
#include "tests/support/forked_child.h"
#include "tests/support/scratch_folder.h"

namespace {

using recorder::RecordingChoice;

class RecordedRun : public testing::TestWithParam<ScriptCase> {
  protected:
    ScratchFolder folder_;
    // Built from folder_, so it has to stay declared after it: members are initialised in the
    // order of their declaration.
    std::string path_ = folder_.string() + "/run.png";
};

TEST_P(RecordedRun, HoldsEveryPageTheRunShowedForItsRefreshes) {
    RecordingChoice choice;
    choice.scale = GetParam().scale;
    const RecorderRun run = record(GetParam().script, choice, path_);
    ASSERT_EQ(run.status, 0) << run.message;
    const FramesRead read = frames_read(path_, GetParam().scale);
    ASSERT_EQ(read.error, "");
    // The same script run in memory gives the expected frames, cut to the same length as the
    // recording, so no frame list has to be kept by hand.
    const std::vector<ShownPage> expected =
        frames_of(pages_in_memory(GetParam().script, polls_past_the_length()), choice.length);
    // Keeps the comparison below from passing on next to nothing: two empty lists would be equal
    // too.
    ASSERT_GT(expected.size(), 2u);
    EXPECT_EQ(read.frames, expected);
    // An APNG states how often it plays: 1 is once through, and 0, which the loop test expects, is
    // without end.
    EXPECT_EQ(read.plays, 1u);
}

INSTANTIATE_TEST_SUITE_P(Scripts, RecordedRun, testing::ValuesIn(recorded_scripts()), script_name);

TEST(RecordedRuns, SlowedPlaybackLastsItsRefreshes) {
    // The frames after six Lefts each stay a number of refreshes: the
    // count-down of 23 x 64 idle steps at 0.2 ms is 294.4 ms, and the page
    // after it goes out on the next beat.
    const std::vector<ShownPage> pages = pages_in_memory(slowed_by_lefts(6, 30), 0);
    // Has to stop the test here, as an ASSERT does: with fewer than two pages the unsigned size()
    // - 2 below would wrap round and index far outside the vector.
    ASSERT_GT(pages.size(), 12u);
    // The last page's stay is cut by the end of the input, so the page before it is measured. At
    // 60 refreshes a second 294.4 ms is 17.66 refreshes, and waiting for the next beat makes that
    // 18.
    EXPECT_EQ(pages[pages.size() - 2].refreshes, 18);
}

TEST(RecordedRuns, TheLengthEndsTheRun) {
    ScratchFolder folder;
    RecordingChoice choice;
    choice.scale = recorder::PAGE_AS_IT_IS;
    choice.length = 100;
    const std::string path = folder.string() + "/run.png";
    const RecorderRun run = record({"NoKeys", {}, -1}, choice, path);
    EXPECT_EQ(run.status, 0) << run.message;
    const FramesRead read = frames_read(path, choice.scale);
    ASSERT_EQ(read.error, "");
    // The sum has to be exactly 100, not just at least that: a last page written with its full
    // stay would take it over.
    long total = 0;
    for (const ShownPage& frame : read.frames) total += frame.refreshes;
    EXPECT_EQ(total, 100);
}

TEST(RecordedLoop, IsTheLastCycleOfPlaybackPlayedForEver) {
    ScratchFolder folder;
    RecordingChoice choice;
    choice.scale = recorder::PAGE_AS_IT_IS;
    choice.loop = true;
    const std::string path = folder.string() + "/loop.png";
    // Three Lefts give 23 x 8 idle steps where six give 23 x 64: each Left doubles the count.
    const KeyScript script = slowed_by_lefts(3, 30);
    const RecorderRun run = record(script, choice, path);
    ASSERT_EQ(run.status, 0) << run.message;
    const FramesRead read = frames_read(path, choice.scale);
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(read.plays, 0u);

    // The six pages before the last, whose stay the end of the input cut.
    const std::vector<ShownPage> pages = pages_in_memory(script, 0);
    // Two cycles of six pages and the cut last page make 13. The check also keeps end() - 7 below
    // inside the vector.
    ASSERT_GT(pages.size(), 13u);
    // Drops the last page and takes the six before it: of 14 pages, those at indexes 7 to 12.
    const std::vector<ShownPage> cycle(pages.end() - 7, pages.end() - 1);
    EXPECT_EQ(read.frames, frames_of(cycle, choice.length));
    // Neighbouring pages that look alike become one frame, so six frames also show that each page
    // of the cycle differs from the one before it.
    EXPECT_EQ(read.frames.size(), 6u);
    // 36.8 ms is 2.2 refreshes, and the next beat makes it 3.
    EXPECT_EQ(read.frames.front().refreshes, 3) << "23 x 8 idle steps: 36.8 ms";
}

struct FailedCase {
    std::string name;
    KeyScript script;
    bool loop;
    std::string path;  // in the scratch folder, unless it starts with /
    // PATH stands for the full path of the recording, which is known only once the test has made
    // its scratch folder.
    std::string message;
};

// GoogleTest finds this by the argument's type and prints the name for a case that fails. It has
// to stay in the namespace of FailedCase to be found.
void PrintTo(const FailedCase& c, std::ostream* out) {
    *out << c.name;
}

class FailedRecording : public testing::TestWithParam<FailedCase> {};

TEST_P(FailedRecording, SaysWhyOnOneLineAndLeavesNothing) {
    ScratchFolder folder;
    const FailedCase& c = GetParam();
    // "missing/run.png" lands in the scratch folder, in a subfolder that does not exist, while "/"
    // is passed on as it stands.
    const std::string path = c.path.starts_with("/") ? c.path : folder.string() + "/" + c.path;
    RecordingChoice choice;
    choice.scale = recorder::PAGE_AS_IT_IS;
    choice.loop = c.loop;
    const RecorderRun run = record(c.script, choice, path);
    EXPECT_EQ(run.status, 1);
    std::string message = c.message;
    // Replaces the four letters of the first PATH only. A message without it, such as the one for
    // "/", is compared as written.
    if (const auto at = message.find("PATH"); at != std::string::npos) {
        message.replace(at, 4, path);
    }
    EXPECT_EQ(run.message, message);
    // A recording that fails must not leave a partly written file behind, nor a folder made on the
    // way to it.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailedRecording,
    testing::Values(FailedCase{"NoSuchFolder",
                               {"Enter", {{1, ENTER}}, 20},
                               false,
                               "missing/run.png",
                               "spindles: cannot write PATH: No such file or directory\n"},
                    FailedCase{"AFolder",
                               {"Enter", {{1, ENTER}}, 20},
                               false,
                               "/",
                               "spindles: cannot write /: Is a directory\n"},
                    FailedCase{
                        "ALoopTheRunDidNotEndOn",
                        {"EndOfInputWhileDrawing", {}, 1000},
                        true,
                        "loop.png",
                        "spindles: the run did not end on a cycle of 6 pages shown twice at one "
                        "speed\n"}),
    CaseName{});

// The file outgrows the size limit while the drawing is recorded: the next
// page says so. 0 when the child saw that and left nothing.
int record_past_the_limit(const std::filesystem::path& folder) {
    // The default action of SIGXFSZ ends the process. With the signal ignored, the write past the
    // limit fails with an error instead, which the recorder can report as "File too large".
    std::signal(SIGXFSZ, SIG_IGN);
    // In bytes, as both the soft and the hard limit. It holds for the whole process from here on,
    // which is why this function belongs in a child process.
    const rlimit limit{50000, 50000};
    // A status of its own, so that a limit that could not be set is told apart from a recorder
    // that did the wrong thing, which gives 1.
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    RecordingChoice choice;
    choice.scale = recorder::PAGE_AS_IT_IS;
    const std::string path = (folder / "run.png").string();
    const RecorderRun run = record({"NoKeys", {}, -1}, choice, path);
    const bool said =
        run.status == 1 && run.message == "spindles: cannot write " + path + ": File too large\n";
    return said && std::filesystem::is_empty(folder) ? 0 : 1;
}

TEST(FailedRecording, AFullDiskEndsTheRunAndLeavesNothing) {
    SKIP_WHERE_A_FORKED_CHILD_NEVER_RUNS();
    ScratchFolder folder;
    // The child's exit status is what the parent judges, so the function returns a number instead
    // of using EXPECT. The size limit and the ignored signal end with the child. std::exit does
    // not destroy the parent's local objects copied into the child, so the folder is removed by
    // the parent's own ScratchFolder.
    EXPECT_EXIT(std::exit(record_past_the_limit(folder.path())), testing::ExitedWithCode(0), "");
}

}  // namespace
