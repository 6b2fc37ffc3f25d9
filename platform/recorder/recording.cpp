/*
 * Takes a run as pairs of calls, page_shown() then page_stayed(), and makes an animated PNG of it.
 * Without a loop each stay goes to the encoder at once; with one, a short tail of stays is kept,
 * and the encoder is made in finish(), after the cycles compare equal.
 */
#include "platform/recorder/recording.h"

#include <algorithm>
#include <string>

namespace recorder {

Recording::Recording(const RecordingChoice& choice, ByteSink& out) : choice_(choice), out_(out) {
    if (choice.length < 1 || choice.cycle_pages < 1) {
        throw std::invalid_argument("Recording: no length, or no cycle");
    }
    if (!choice_.loop) png_.emplace(choice_.scale, Plays::once, out_);
}

void Recording::page_shown(const Page& page) {
    on_screen_ = page;
}

void Recording::page_stayed(long refreshes) {
    if (!on_screen_ || refreshes < 1 || has_its_length()) return;
    // Cuts the stay that crosses the length: with 2700 to record and 2695 recorded, a stay of 10
    // counts as 5.
    const long kept = std::min(refreshes, choice_.length - recorded_);
    recorded_ += kept;
    if (png_) {
        png_->add(*on_screen_, static_cast<std::uint64_t>(kept));
    } else {
        latest_.push_back({*on_screen_, kept});
        // For cycles of 6 pages, 13 stays: 0 to 5 are compared with 6 to 11, and 12 is the run's
        // last.
        const auto kept_stays = static_cast<std::size_t>(2 * choice_.cycle_pages + 1);
        if (latest_.size() > kept_stays) latest_.pop_front();
    }
    on_screen_.reset();
}

void Recording::finish() {
    if (png_) {
        png_->finish();
        return;
    }
    const auto cycle = static_cast<std::size_t>(choice_.cycle_pages);
    const auto same = [](const Stay& a, const Stay& b) {
        return a.refreshes == b.refreshes && a.page == b.page;
    };
    // The size is tested first, as with fewer stays the ranges would run past the end.
    if (latest_.size() < 2 * cycle + 1 ||
        !std::equal(latest_.begin(), latest_.begin() + static_cast<std::ptrdiff_t>(cycle),
                    latest_.begin() + static_cast<std::ptrdiff_t>(cycle), same)) {
        throw NoCycle("the run did not end on a cycle of " + std::to_string(cycle) +
                      " pages shown twice at one speed");
    }
    AnimatedPng png(choice_.scale, Plays::for_ever, out_);
    for (std::size_t i = cycle; i < 2 * cycle; ++i) {
        png.add(latest_[i].page, static_cast<std::uint64_t>(latest_[i].refreshes));
    }
    png.finish();
}

}  // namespace recorder
