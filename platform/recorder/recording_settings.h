#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "platform/recorder/pixel_scale.h"

namespace recorder {

// The recorder's settings as a command line gives them: each value read, or
// why it cannot be taken (a phrase for the refusal's line, without the
// option's name).

// A length in seconds, as "45" or "2.5", up to a day: in refreshes of the
// 60 Hz display (the nearest whole number, at least one).
std::variant<long, std::string> length_in_refreshes(std::string_view seconds);

// "1600x1200" (the default: each page pixel 5 x 6, the 4:3 picture in square
// pixels) or "320x200" (the page as it is).
std::variant<PixelScale, std::string> scale_of_size(std::string_view size);

// The sizes as --help names them.
inline constexpr std::string_view SIZE_NAMES = "1600x1200 or 320x200";

}  // namespace recorder
