/*
 * Plays key scripts through the animation in two ways and brings both to the same form, page
 * digests with the refreshes each stayed. pages_in_memory runs on the in-memory platform, and
 * frames_of folds its pages into the frames a recording should hold. record plays a script into a
 * file, and frames_read turns such a file back into pages with the help of page_shown_by. Keys are
 * placed by the number of the key poll, so both runs meet them at the same points.
 */
#include "tests/recorder/recorded_run.h"

#include <algorithm>
#include <memory>

#include "animation/spindle_animation.h"
#include "platform/core/host.h"
#include "platform/core/run_to_exit.h"
#include "platform/core/virtual_clock.h"
#include "platform/memory/memory_run.h"
#include "platform/memory/page_digest.h"
#include "platform/memory/recording_text_screen.h"
#include "platform/memory/scripted_keys.h"
#include "platform/recorder/open_recorder.h"
#include "tests/recorder/apng_reader.h"
#include "tests/recorder/recorded_pages.h"
#include "tests/support/drawing_facts.h"

namespace {

void type_script(memory::ScriptedKeys& keys, const KeyScript& script) {
    for (const auto& [poll, key] : script.keys) keys.key_arrives(poll, key);
    // The default of -1 sets no end, so such a run has to be stopped by something else.
    if (script.input_ends_at > 0) keys.end_input_at(script.input_ends_at);
}

}  // namespace

long polls_past_the_length() {
    // Playback polls the keys twice a frame, so 2 * 400 polls add 400 frames of it after the
    // drawing.
    return DRAWING_POLLS + 2 * 400;
}

KeyScript slowed_by_lefts(int lefts, long frames_after) {
    // Playback's first look of each frame, the one that takes the arrows, is
    // every other poll from the one after Enter's.
    constexpr long ENTER_AT = 400;
    KeyScript script{"SlowedByLefts", {{ENTER_AT, ENTER}}, -1};
    // The arrows come two polls apart, one to a frame. Six of them arrive at polls 401, 403 and so
    // on to 411; with 30 frames after, the input ends at 400 + 1 + 12 + 60 = 473.
    for (int i = 0; i < lefts; ++i) script.keys.push_back({ENTER_AT + 1 + 2 * i, LEFT});
    script.input_ends_at = ENTER_AT + 1 + 2 * lefts + 2 * frames_after;
    return script;
}

void PrintTo(const ScriptCase& c, std::ostream* out) {
    *out << c.script.name;
}

// WholeDrawing never ends its input, so pages_in_memory needs its poll limit there. EnterEarly
// ends at poll 300 + 60 + 1 = 361, which is 30 frames of two polls after Enter.
std::vector<ScriptCase> recorded_scripts() {
    return {
        {{"WholeDrawing", {}, -1}, recorder::PAGE_AS_IT_IS},
        {{"EnterEarly", {{300, ENTER}}, 300 + 2 * 30 + 1}, recorder::FOUR_BY_THREE},
        {slowed_by_lefts(6, 30), recorder::PAGE_AS_IT_IS},
        {{"EndOfInputWhileDrawing", {}, 1000}, recorder::PAGE_AS_IT_IS},
    };
}

std::string script_name(const testing::TestParamInfo<ScriptCase>& info) {
    return info.param.script.name;
}

std::vector<ShownPage> pages_in_memory(const KeyScript& script, long polls) {
    memory::MemoryRun run;
    type_script(run.keys(), script);
    // For a script that ends its own input the limit is not set, and polls has no effect.
    if (script.input_ends_at < 0) run.keys().stop_after_polls(polls);
    SpindleAnimation animation(run.platform());
    memory::run_until_end([&] { animation.run_program(); });
    run.host().finish_screen();
    const std::vector<memory::PageShown> shown = run.log().all<memory::PageShown>();
    const std::vector<long>& stays = run.device()->stays();
    std::vector<ShownPage> pages;
    // The n-th page shown belongs with the n-th stay; stopping at the shorter list keeps both
    // indexes valid.
    for (std::size_t i = 0; i < shown.size() && i < stays.size(); ++i) {
        pages.push_back({shown[i].digest, stays[i]});
    }
    return pages;
}

std::vector<ShownPage> frames_of(const std::vector<ShownPage>& pages, long length) {
    std::vector<ShownPage> frames;
    long total = 0;
    for (const ShownPage& page : pages) {
        if (total >= length) break;
        // Each stay is cut to what is left before it is merged or added, so the frames never total
        // more than length. With length 10, stays of 4, 3 and 8 are kept as 4, 3 and 3; if the
        // first two pages are equal, the frames last 7 and 3.
        const long kept = std::min(page.refreshes, length - total);
        total += kept;
        if (!frames.empty() && frames.back().digest == page.digest) {
            frames.back().refreshes += kept;
        } else {
            frames.push_back({page.digest, kept});
        }
    }
    return frames;
}

RecorderRun record(const KeyScript& script, const recorder::RecordingChoice& choice,
                   const std::string& path) {
    VirtualClock clock;
    memory::ScriptedKeys keys;
    type_script(keys, script);
    memory::RecordingTextScreen text_screen;
    // The host is given a function that opens the recorder, not an open one. It captures by
    // reference, so the clock is declared before the host and outlives it.
    Host host([&] { return recorder::open_recorder(path, choice, clock); }, keys, clock,
              text_screen);
    SpindleAnimation animation(host);
    // The inner call plays the program first, and how it ended is passed to finish_to_exit, whose
    // result supplies the status returned.
    const ProgramEnded end = finish_to_exit(
        host, text_screen, run_to_exit(host, text_screen, [&] { animation.run_program(); }));
    host.close_screen();
    // The text is read after the screen is closed, so a message written as late as that is still
    // included.
    return {end.status, text_screen.text()};
}

std::optional<Page> page_shown_by(const std::vector<std::uint8_t>& picture,
                                  recorder::PixelScale scale) {
    const auto width = static_cast<std::size_t>(scale.width());
    // Checked before any pixel is read, since the loops below index the picture by the scale's
    // size alone.
    if (picture.size() != width * static_cast<std::size_t>(scale.height()) * 4) return {};
    Page page{};
    for (std::size_t y = 0; y < static_cast<std::size_t>(scale.height()); ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint8_t* seen = picture.data() + (y * width + x) * 4;
            // Only an exact match counts, and its position in the table is the page's pixel value:
            // 170, 85, 0 is found at index 6.
            const auto colour = std::find(EGA_RGB.begin(), EGA_RGB.end(),
                                          std::array<std::uint8_t, 3>{seen[0], seen[1], seen[2]});
            if (colour == EGA_RGB.end() || seen[3] != 255) return {};
            const auto attribute = static_cast<std::uint8_t>(colour - EGA_RGB.begin());
            std::uint8_t& pixel = page[y / static_cast<std::size_t>(scale.down) * SCREEN_WIDTH +
                                       x / static_cast<std::size_t>(scale.across)];
            // Rows and columns go upwards, so the top left pixel of a block is met before the rest
            // of it. That one sets the page's pixel and the others must agree with it: with across
            // at 2, column 6 sets page column 3 and column 7 is compared with it.
            const bool first_of_block = y % static_cast<std::size_t>(scale.down) == 0 &&
                                        x % static_cast<std::size_t>(scale.across) == 0;
            if (first_of_block) {
                pixel = attribute;
            } else if (pixel != attribute) {
                return {};
            }
        }
    }
    return page;
}

FramesRead frames_read(const std::string& path, recorder::PixelScale scale) {
    FramesRead read;
    const ApngFile file =
        read_apng_file(path, [&](const ApngFrame& frame, const std::vector<std::uint8_t>& picture) {
            // After one bad frame the rest are passed over, so the message names the first, and
            // the number of frames stored so far is its index.
            if (!read.error.empty()) return;
            const std::optional<Page> page = page_shown_by(picture, scale);
            if (!page) {
                read.error = "frame " + std::to_string(read.frames.size()) + " is not a page";
            } else if (frame.delay_denominator != 60) {
                read.error = "a delay in 1/" + std::to_string(frame.delay_denominator) + " s";
            } else {
                read.frames.push_back({memory::page_digest(*page), frame.delay_numerator});
            }
        });
    // An error from reading the file replaces one noted for a frame. Frames stored before an error
    // stay in the result, so callers must look at error first.
    if (!file.error.empty()) read.error = file.error;
    read.plays = file.plays;
    return read;
}
