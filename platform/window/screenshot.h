#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/picture.h"

namespace window {

// The page as a picture file: a PNG of the 4:3 picture, 1600 x 1200, each
// page pixel a block of 5 x 6 pixels of its colour (the EGA's 16, as
// 4-bit palette indices), crisp.
std::vector<std::uint8_t> screenshot_file(const Page& page);
inline constexpr int SCREENSHOT_WIDTH = 1600;
inline constexpr int SCREENSHOT_HEIGHT = 1200;

// Where a screenshot went, or why it did not.
struct SavedScreenshot {
    std::filesystem::path folder;
    std::filesystem::path file;  // empty when it was not saved
    std::string failure;         // why not, then
};

// The page's screenshot saved in `folder` as a new file named by `moment`
// (local time), never over another file.
SavedScreenshot save_screenshot(const Page& page, const std::tm& moment,
                                const std::filesystem::path& folder);

// What the window's title says of it for a while: "Spindles — saved
// ~/Pictures/spindles-....png", or "Spindles — cannot save in ~/Pictures:
// Permission denied"; with `home` as ~.
std::string title_after(const SavedScreenshot& saved, const std::filesystem::path& home);

}  // namespace window
