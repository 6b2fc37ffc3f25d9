/*
 * Runs the spindle animation on the in-memory platform and holds what it drew against the pinned
 * pages. run_in_memory ends the run by a limit on key polls, copies the pages out, and goes
 * through the event log to count the drawing's polls and note the page each playback frame showed.
 * judge works from that outcome alone and returns at the first mismatch, so its later checks can
 * rely on the earlier ones.
 */
#include "app/self_test/self_test.h"

#include <cinttypes>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <variant>

#include "animation/spindle_animation.h"
#include "app/self_test/pinned_pages.h"
#include "platform/memory/memory_run.h"
#include "platform/memory/page_digest.h"

namespace self_test {

namespace {

constexpr int PLAYBACK_PAGES = 6;
// Each frame of the playback looks at the keyboard twice.
constexpr long POLLS_PER_FRAME = 2;

// Sixteen digits and the terminating null fill the 17 chars; leading zeros are kept, so every
// digest prints at the same width.
std::string hex(std::uint64_t digest) {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, digest);
    return text;
}

int lit_pixels(const Page& page) {
    int lit = 0;
    for (const std::uint8_t pixel : page) lit += pixel != 0 ? 1 : 0;
    return lit;
}

}  // namespace

Outcome run_in_memory() {
    // The host's eight pages are half a megabyte: on the heap, as the
    // program's own, for a small stack.
    const auto memory_run = std::make_unique<memory::MemoryRun>();
    memory::MemoryRun& run = *memory_run;
    // The limit has to be in place before the run starts. It comes to 2472 + 2 * 6 = 2484 polls:
    // the drawing and one cycle of playback.
    run.keys().stop_after_polls(PINNED_DRAWING_POLLS + POLLS_PER_FRAME * PLAYBACK_PAGES);
    const auto animation = std::make_unique<SpindleAnimation>(run.platform());
    memory::run_until_end([&animation] { animation->run_program(); });

    Outcome outcome;
    for (int page = 1; page <= PLAYBACK_PAGES; ++page) {
        outcome.pages.push_back(run.display().page(page));
    }
    // The drawing ends where the first count-down of playback begins; each
    // frame shows its page just before its count-down.
    bool playing = false;
    std::uint64_t last_shown = 0;
    for (const memory::Event& event : run.log().events()) {
        if (const auto* shown = std::get_if<memory::PageShown>(&event)) last_shown = shown->digest;
        if (!playing && std::holds_alternative<memory::Poll>(event)) ++outcome.drawing_polls;
        if (std::holds_alternative<memory::IdleSteps>(event)) {
            // After a drawing of 2472 polls the count stands at 2473 here, because the first frame
            // has already polled once before its count-down.
            if (!playing) --outcome.drawing_polls;  // the frame's own first poll
            playing = true;
            outcome.frame_digests.push_back(last_shown);
        }
    }
    return outcome;
}

Verdict judge(const Outcome& outcome) {
    std::size_t index = 0;
    for (const PinnedPage& pinned : PINNED_PAGES) {
        if (index >= outcome.pages.size())
            return {false, "page " + std::to_string(pinned.page) + " was not drawn"};
        const Page& page = outcome.pages[index++];
        const std::uint64_t digest = memory::page_digest(page);
        if (digest != pinned.digest) {
            return {false, "page " + std::to_string(pinned.page) + " differs: digest " +
                               hex(digest) + " with " + std::to_string(lit_pixels(page)) +
                               " pixels lit, pinned " + hex(pinned.digest) + " with " +
                               std::to_string(pinned.lit_pixels)};
        }
    }
    if (outcome.drawing_polls != PINNED_DRAWING_POLLS) {
        return {false, "the drawing took " + std::to_string(outcome.drawing_polls) +
                           " page steps, pinned " + std::to_string(PINNED_DRAWING_POLLS)};
    }
    // Past this check frame_digests[0] and the six reads in the loop below are in range; frames
    // beyond the sixth are not looked at.
    if (outcome.frame_digests.size() < PLAYBACK_PAGES) {
        return {false, "the playback showed " + std::to_string(outcome.frame_digests.size()) +
                           " frames, not a cycle of " + std::to_string(PLAYBACK_PAGES)};
    }
    // The first frame shows one of the six; each next frame the page after it.
    std::size_t page = PLAYBACK_PAGES;
    // An index of PLAYBACK_PAGES, one past the last pinned page, stands for no match and stays if
    // the first frame's digest is none of the six.
    for (std::size_t i = 0; i < std::size(PINNED_PAGES); ++i) {
        if (PINNED_PAGES[i].digest == outcome.frame_digests[0]) page = i;
    }
    for (int frame = 0; frame < PLAYBACK_PAGES; ++frame) {
        const std::uint64_t shown = outcome.frame_digests[static_cast<std::size_t>(frame)];
        // The test for no match comes first, so that PINNED_PAGES is not read past its end.
        if (page == PLAYBACK_PAGES || shown != PINNED_PAGES[page].digest) {
            return {false, "playback frame " + std::to_string(frame + 1) + " differs: it showed " +
                               hex(shown) +
                               (page == PLAYBACK_PAGES
                                    ? ", none of the pinned pages"
                                    : ", not page " + std::to_string(PINNED_PAGES[page].page))};
        }
        // The index wraps from 5 to 0: a cycle that starts on page 3 must go on with 4, 5, 6, 1
        // and 2.
        page = (page + 1) % PLAYBACK_PAGES;
    }
    return {true, "the drawing's pages 1 to 6 and a cycle of playback are the pinned ones"};
}

}  // namespace self_test
