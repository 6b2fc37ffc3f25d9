// Prints a page as the core's enlargement finishes it at a size, for the
// end-to-end tests to hold what a screen shows against:
//
//   core_enlarged_picture WIDTH HEIGHT < PAGE > PICTURE
//
// PAGE is 320x200 colour attributes, row by row from the top (as
// window_expected_picture prints them); PICTURE is WIDTH x HEIGHT pixels of
// red, green and blue bytes, row by row from the top.

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/core/page_enlargement.h"

int main(int argc, char** argv) {
    const int width = argc == 3 ? std::atoi(argv[1]) : 0;
    const int height = argc == 3 ? std::atoi(argv[2]) : 0;
    if (width < 1 || height < 1) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT < PAGE > PICTURE\n", argv[0]);
        return 2;
    }
    Page page{};
    if (std::fread(page.data(), 1, page.size(), stdin) != page.size()) {
        std::fprintf(stderr, "%s: a page is %zu bytes\n", argv[0], page.size());
        return 1;
    }
    const PageEnlargement enlargement(width, height);
    std::vector<std::uint32_t> pixels(enlargement.pixel_count());
    enlargement.enlarge(page, ByteOrder::rgba_bytes, pixels);
    std::vector<unsigned char> rgb;
    rgb.reserve(pixels.size() * 3);
    for (const std::uint32_t pixel : pixels) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&pixel);
        rgb.insert(rgb.end(), bytes, bytes + 3);
    }
    return std::fwrite(rgb.data(), 1, rgb.size(), stdout) == rgb.size() ? 0 : 1;
}
