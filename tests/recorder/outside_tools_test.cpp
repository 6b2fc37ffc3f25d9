/*
 * Hands recordings to apngdis and pngcheck and compares what they find with what was meant to be
 * written. One suite encodes a fixed list of pages directly; the other records whole runs of key
 * scripts and expects the frames that the same script gives in memory. Both write into a scratch
 * folder, because apngdis leaves its frames beside its input and the helper searches that folder
 * for them.
 */
#include "tests/recorder/outside_tools.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/memory/page_digest.h"
#include "platform/recorder/animated_png.h"
#include "tests/recorder/recorded_pages.h"
#include "tests/recorder/recorded_run.h"
#include "tests/support/case_name.h"
#include "tests/support/scratch_folder.h"

namespace {

using recorder::AnimatedPng;
using recorder::PixelScale;
using recorder::Plays;

struct ScaleCase {
    std::string name;
    PixelScale scale;
};

void PrintTo(const ScaleCase& c, std::ostream* out) {
    *out << c.name;
}

class DecodedElsewhere : public testing::TestWithParam<ScaleCase> {
  protected:
    std::string written(const std::vector<Shown>& shown) {
        recorder::MemoryBytes out;
        AnimatedPng png(GetParam().scale, Plays::for_ever, out);
        for (const Shown& s : shown) png.add(s.page, s.refreshes);
        png.finish();
        const std::vector<std::uint8_t>& bytes = out.bytes();
        const std::string path = folder_.string() + "/recording.png";
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // on disk before its path goes to another process.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }

  private:
    ScratchFolder folder_;
};

TEST_P(DecodedElsewhere, ApngdisFindsThePagesForTheirRefreshes) {
    const std::vector<Shown> shown = varied_pages();
    std::size_t frame = 0;
    const std::string error = apngdis_frames(written(shown), [&](const OutsideFrame& decoded) {
        // The assertion returns from the lambda only: a surplus frame is reported without reading
        // past the end of shown, and apngdis_frames carries on. Too few frames are caught by the
        // count after the call.
        ASSERT_LT(frame, shown.size());
        EXPECT_EQ(where_picture_differs(decoded.picture, shown[frame].page, GetParam().scale), "")
            << "frame " << frame;
        // A delay is the page's refreshes over 60, so the page that stays 7 refreshes must come
        // back as 7/60 of a second.
        EXPECT_EQ(decoded.delay_numerator, static_cast<int>(shown[frame].refreshes))
            << "frame " << frame;
        EXPECT_EQ(decoded.delay_denominator, 60) << "frame " << frame;
        ++frame;
    });
    EXPECT_EQ(error, "");
    EXPECT_EQ(frame, shown.size());
}

TEST_P(DecodedElsewhere, PngcheckFindsNoError) {
    const Verdict verdict = pngcheck(written(varied_pages()));
    EXPECT_EQ(verdict.status, 0) << verdict.output;
    EXPECT_NE(verdict.output.find("OK"), std::string::npos) << verdict.output;
}

// The runs of the key scripts as the program records them, taken apart by
// apngdis: the in-memory run's pages for the refreshes each stayed.
class RunDecodedElsewhere : public testing::TestWithParam<ScriptCase> {
  protected:
    ScratchFolder folder_;
    // Built from folder_, which therefore has to be declared first.
    std::string path_ = folder_.string() + "/run.png";
};

TEST_P(RunDecodedElsewhere, ApngdisFindsTheRunsPagesAndPngcheckNoError) {
    recorder::RecordingChoice choice;
    choice.scale = GetParam().scale;
    const RecorderRun run = record(GetParam().script, choice, path_);
    ASSERT_EQ(run.status, 0) << run.message;
    const Verdict verdict = pngcheck(path_);
    EXPECT_EQ(verdict.status, 0) << verdict.output;

    std::vector<ShownPage> frames;
    std::string wrong;
    const std::string error = apngdis_frames(path_, [&](const OutsideFrame& decoded) {
        const std::optional<Page> page = page_shown_by(decoded.picture, GetParam().scale);
        if (!page || decoded.delay_denominator != 60) {
            // Keeps the first bad frame only. Until then each frame was pushed, so the size is the
            // bad one's index counted from 0: if the third is bad, this says "frame 2".
            if (wrong.empty()) wrong = "frame " + std::to_string(frames.size());
            return;
        }
        frames.push_back({memory::page_digest(*page), decoded.delay_numerator});
    });
    ASSERT_EQ(error, "");
    EXPECT_EQ(wrong, "") << "not a page, or not in sixtieths";
    // frames_of joins equal neighbours and cuts the total at choice.length, so this one comparison
    // covers the pages, their delays, the merging and where the recording stops. The poll limit
    // matters only for a script whose input never ends.
    EXPECT_EQ(frames, frames_of(pages_in_memory(GetParam().script, polls_past_the_length()),
                                choice.length));
}

INSTANTIATE_TEST_SUITE_P(Scripts, RunDecodedElsewhere, testing::ValuesIn(recorded_scripts()),
                         script_name);

INSTANTIATE_TEST_SUITE_P(Sizes, DecodedElsewhere,
                         testing::Values(ScaleCase{"PageAsItIs", recorder::PAGE_AS_IT_IS},
                                         ScaleCase{"FourByThree", recorder::FOUR_BY_THREE}),
                         CaseName{});

}  // namespace
