#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What Debian's tools make of an animated PNG file: apngdis's frames (each
// the whole picture, RGBA, with its delay) and pngcheck's verdict.
struct OutsideFrame {
    std::vector<std::uint8_t> picture;
    int delay_numerator = 0;
    int delay_denominator = 0;
};

using OutsideFrameVisitor = std::function<void(const OutsideFrame&)>;

// Takes apart `path` (in a folder of its own: apngdis writes beside it),
// handing each frame to `visit` in order. Says what went wrong, or nothing.
std::string apngdis_frames(const std::string& path, const OutsideFrameVisitor& visit);

struct Verdict {
    int status = -1;
    std::string output;
};
Verdict pngcheck(const std::string& path);
