// Writes the program's icons, made from a finished page of its own drawing
// (below 32 pixels, from its dots: app/icon/small_icon.h):
//
//   spindles_make_icons ICON_DIR WINDOW_ICON_SOURCE WINDOW_ICON_SIZE SIZE...
//
// ICON_DIR/<SIZE>x<SIZE>/apps/spindles.png for each SIZE (the layout of the
// hicolor icon theme), and WINDOW_ICON_SOURCE, a C++ source whose
// window_icon() gives the window the same picture at WINDOW_ICON_SIZE.
//
//   spindles_make_icons --png DIR SIZE...
//
// DIR/spindles-<SIZE>.png for each SIZE: the browser page's favicon and the
// icons of its manifest.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/icon/icon_picture.h"
#include "app/icon/small_icon.h"
#include "platform/png/png_file.h"

namespace {

constexpr int SMALLEST = 1;
constexpr int LARGEST = 1024;

bool write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) std::fprintf(stderr, "spindles_make_icons: cannot write %s\n", path.c_str());
    return static_cast<bool>(out);
}

std::string window_icon_source(int size, const std::vector<std::uint8_t>& rgba) {
    std::ostringstream source;
    source << "// Made by spindles_make_icons from the finished drawing: do not edit.\n"
              "#include \"app/window_icon.h\"\n\n"
              "namespace {\n"
              "constexpr int SIZE = "
           << size
           << ";\n"
              "constexpr std::uint8_t PIXELS[] = {";
    for (std::size_t i = 0; i < rgba.size(); ++i) {
        source << (i % 16 == 0 ? "\n    " : " ") << static_cast<int>(rgba[i]) << ',';
    }
    source << "\n};\n"
              "}  // namespace\n\n"
              "window::WindowIcon window_icon() {\n"
              "    return {SIZE, SIZE, PIXELS};\n"
              "}\n";
    return source.str();
}

int size_of(const char* text) {
    char* end = nullptr;
    const long size = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || size < SMALLEST || size > LARGEST) return 0;
    return static_cast<int>(size);
}

// The sizes from argv[first] on; empty when one is not a size.
std::vector<int> sizes_of(int argc, char** argv, int first) {
    std::vector<int> sizes;
    for (int i = first; i < argc; ++i) {
        const int size = size_of(argv[i]);
        if (size == 0) {
            std::fprintf(stderr, "spindles_make_icons: not an icon size: %s\n", argv[i]);
            return {};
        }
        sizes.push_back(size);
    }
    return sizes;
}

// The finished drawing, as a page and as its dots.
struct Drawing {
    Page page = icon::finished_page();
    std::vector<icon::RailDot> dots = icon::drawing_dots();
};

bool write_png(const std::filesystem::path& path, const Drawing& drawing, int size) {
    const auto file = png::png_file(size, size,
                                    size < icon::SMALLEST_PICTURE_ICON
                                        ? icon::small_icon_pixels(drawing.dots, size)
                                        : icon::icon_pixels(drawing.page, size));
    return write_file(path, std::string(file.begin(), file.end()));
}

int usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s ICON_DIR WINDOW_ICON_SOURCE WINDOW_ICON_SIZE SIZE...\n"
                 "       %s --png DIR SIZE...\n",
                 program, program);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 3 && std::string_view(argv[1]) == "--png") {
        const std::filesystem::path dir = argv[2];
        const std::vector<int> sizes = sizes_of(argc, argv, 3);
        if (sizes.empty()) return 2;
        const Drawing drawing;
        for (const int size : sizes) {
            if (!write_png(dir / ("spindles-" + std::to_string(size) + ".png"), drawing, size)) {
                return 1;
            }
        }
        return 0;
    }
    constexpr int FIRST_SIZE = 4;
    if (argc <= FIRST_SIZE) return usage(argv[0]);
    const std::filesystem::path icon_dir = argv[1];
    const std::filesystem::path window_source = argv[2];
    const std::vector<int> sizes = sizes_of(argc, argv, 3);
    if (sizes.empty()) return 2;

    const Drawing drawing;
    for (std::size_t i = 1; i < sizes.size(); ++i) {
        const int size = sizes[i];
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        if (!write_png(icon_dir / name / "apps" / "spindles.png", drawing, size)) return 1;
    }
    const int window_size = sizes.front();
    return write_file(window_source,
                      window_icon_source(window_size, icon::icon_pixels(drawing.page, window_size)))
               ? 0
               : 1;
}
