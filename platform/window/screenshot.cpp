/*
 * Turns a page into PNG bytes, saves them as a new file and words the outcome for the window's
 * title. A CannotSave does not leave save_screenshot: its text goes into the result and the file
 * path stays empty. title_after picks its wording by that empty path alone.
 */
#include "platform/window/screenshot.h"

#include "platform/core/ega_palette.h"
#include "platform/png/indexed_image.h"
#include "platform/window/new_file.h"
#include "platform/window/picture_name.h"
#include "platform/window/window_making.h"

namespace window {

namespace {

// A page pixel is 1.2 times as tall as wide: 5 x 6 square pixels.
constexpr png::Blocks PAGE_PIXEL{.across = 5, .down = 6};
// Cross-multiplied to stay in whole numbers: 1600 x 3 and 1200 x 4 are both 4800.
static_assert(SCREEN_WIDTH * PAGE_PIXEL.across * PICTURE_SHAPE_HEIGHT ==
                  SCREEN_HEIGHT * PAGE_PIXEL.down * PICTURE_SHAPE_WIDTH,
              "the blocks make the 4:3 picture");
static_assert(SCREEN_WIDTH * PAGE_PIXEL.across == SCREENSHOT_WIDTH &&
              SCREEN_HEIGHT * PAGE_PIXEL.down == SCREENSHOT_HEIGHT);

// `path` with `home` written as ~.
std::string shown(const std::filesystem::path& path, const std::filesystem::path& home) {
    const std::string text = path.string();
    std::string start = home.string();
    // The added slash keeps the match to whole folder names: with a home of /home/a, /home/a/x.png
    // becomes ~/x.png, while /home/ab/x.png stays as it is.
    if (!start.ends_with('/')) start += '/';
    // An empty home, or one of /, gives a start of / and shortens nothing.
    if (start != "/" && text.starts_with(start)) return "~/" + text.substr(start.size());
    if (text + "/" == start && start != "/") return "~";
    return text;
}

}  // namespace

std::vector<std::uint8_t> screenshot_file(const Page& page) {
    static constexpr auto PALETTE = ega_palette_bytes();
    return png::indexed_png_file({page.data(), SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_WIDTH},
                                 PAGE_PIXEL, PALETTE);
}

SavedScreenshot save_screenshot(const Page& page, const std::tm& moment,
                                const std::filesystem::path& folder) {
    // The folder is filled in beforehand, since after a failure it is the only path the title can
    // name.
    SavedScreenshot saved{.folder = folder, .file = {}, .failure = {}};
    try {
        saved.file = save_new_file(
            folder, [&moment](int copy) { return picture_name(moment, copy); },
            screenshot_file(page));
    } catch (const CannotSave& failure) {
        saved.failure = failure.what();
    }
    return saved;
}

std::string title_after(const SavedScreenshot& saved, const std::filesystem::path& home) {
    const std::string start = std::string(WINDOW_TITLE) + " \u2014 ";
    if (!saved.file.empty()) return start + "saved " + shown(saved.file, home);
    return start + "cannot save in " + shown(saved.folder, home) + ": " + saved.failure;
}

}  // namespace window
