// Writes stills of the program's own pages, for the screenshots of its
// AppStream metadata:
//
//   spindles_make_stills DIR WIDTH HEIGHT
//
// DIR/drawing.png, the screen during the drawing of the fourth spindle, and DIR/playback.png, a
// frame of the playback, at WIDTH x HEIGHT (the 4:3 shape, each page pixel a block of whole pixels:
// 1600 x 1200 or a multiple).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/still/still_picture.h"
#include "platform/png/png_file.h"

namespace {

// Three spindles of 570 cross-sections each, and the first 250 of the
// fourth: on its way down from the middle.
constexpr long DRAWING_POLLS = 3 * 570 + 250;
// Well past the 2472 of the whole drawing: a frame of the playback.
constexpr long PLAYBACK_POLLS = 10'000;

bool write_still(const std::filesystem::path& path, long polls, int width, int height,
                 still::StillScale scale) {
    const auto png =
        png::png_file(width, height, still::still_pixels(still::visual_page_after(polls), scale));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    out.close();
    if (!out) std::fprintf(stderr, "spindles_make_stills: cannot write %s\n", path.c_str());
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s DIR WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    const int width = std::atoi(argv[2]);
    const int height = std::atoi(argv[3]);
    const auto scale = still::still_scale(width, height);
    if (!scale) {
        std::fprintf(stderr, "spindles_make_stills: %s x %s is not 4:3 in whole blocks of 5 x 6\n",
                     argv[2], argv[3]);
        return 2;
    }
    std::filesystem::create_directories(dir);
    return write_still(dir / "drawing.png", DRAWING_POLLS, width, height, *scale) &&
                   write_still(dir / "playback.png", PLAYBACK_POLLS, width, height, *scale)
               ? 0
               : 1;
}
