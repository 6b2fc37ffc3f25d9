#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A PNG or animated PNG file read without the writer's help, as a viewer
// shows it: every frame composed onto the canvas by its own rectangle and
// operations, and the picture seen after each handed to a visitor, RGBA row
// by row from the top. Indexed colour at any bit depth, and 8-bit grey, RGB
// and RGBA (with or without alpha); every filter; no interlace.
struct ApngFrame {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t delay_numerator = 0;
    std::uint16_t delay_denominator = 0;
    std::uint8_t dispose_op = 0;
    std::uint8_t blend_op = 0;
};

struct PixelsPerUnit {
    std::uint32_t across = 0;
    std::uint32_t down = 0;
    std::uint8_t unit = 0;
};

struct ApngFile {
    int width = 0;
    int height = 0;
    int bit_depth = 0;
    int colour_type = 0;
    std::vector<std::array<std::uint8_t, 3>> palette;
    std::optional<PixelsPerUnit> pixels_per_unit;
    bool animated = false;  // an acTL chunk
    std::uint32_t frames_said = 0;
    std::uint32_t plays = 0;
    // The default image when it is not a frame of the animation; else empty.
    std::vector<std::uint8_t> still_picture;
    std::vector<ApngFrame> frames;
    std::vector<std::string> chunk_types;  // in the file's order
    std::string error;                     // empty when the file could be read
};

// Called with each frame and the whole canvas once it is drawn, before it is
// disposed of.
using FrameVisitor =
    std::function<void(const ApngFrame& frame, const std::vector<std::uint8_t>& picture)>;

ApngFile read_apng(const std::vector<std::uint8_t>& bytes, const FrameVisitor& visit = {});
ApngFile read_apng_file(const std::string& path, const FrameVisitor& visit = {});

// The pictures of every frame, for files of a few frames.
struct ComposedPictures {
    std::vector<std::vector<std::uint8_t>> pictures;
    FrameVisitor visitor() {
        return [this](const ApngFrame&, const std::vector<std::uint8_t>& picture) {
            pictures.push_back(picture);
        };
    }
};

// The RGBA bytes of one pixel of a picture `width` wide.
std::array<std::uint8_t, 4> rgba_at(const std::vector<std::uint8_t>& picture, int width, int x,
                                    int y);
