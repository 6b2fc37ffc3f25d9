/*
 * Turns command-line text into a recording's length or scale, handing back either the value or a
 * phrase that quotes the refused text.
 */
#include "platform/recorder/recording_settings.h"

#include <charconv>
#include <cmath>

namespace recorder {

namespace {

constexpr double LONGEST_SECONDS = 24 * 60 * 60;
constexpr double REFRESHES_PER_SECOND = 60;

std::string size_name(PixelScale scale) {
    return std::to_string(scale.width()) + "x" + std::to_string(scale.height());
}

}  // namespace

std::variant<long, std::string> length_in_refreshes(std::string_view seconds) {
    double value = 0;
    const char* end = seconds.data() + seconds.size();
    const auto [stop, error] =
        std::from_chars(seconds.data(), end, value, std::chars_format::fixed);
    // The number must fill the whole text: from_chars stops at the "s" of "45s" without an error.
    // It also reads "inf" and "nan", which isfinite() turns away.
    if (seconds.empty() || error != std::errc{} || stop != end || !std::isfinite(value) ||
        value <= 0) {
        return "'" + std::string(seconds) + "' is not a number of seconds above 0";
    }
    if (value > LONGEST_SECONDS) {
        return "'" + std::string(seconds) + "' seconds is longer than a day";
    }
    // "2.5" gives 150 refreshes; "0.001" gives 0.06, which rounds to 0 and is raised to 1.
    return std::max(1L, std::lround(value * REFRESHES_PER_SECOND));
}

std::variant<PixelScale, std::string> scale_of_size(std::string_view size) {
    for (const PixelScale scale : {FOUR_BY_THREE, PAGE_AS_IT_IS}) {
        if (size == size_name(scale)) return scale;
    }
    return "'" + std::string(size) + "' is not " + std::string(SIZE_NAMES);
}

}  // namespace recorder
