// The page saved as a picture file, read back by the tests' own reader, and
// what the window's title says of it.

#include "platform/window/screenshot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/png/apng_reader.h"
#include "tests/recorder/recorded_pages.h"
#include "tests/support/case_name.h"
#include "tests/support/scratch_folder.h"

namespace window {
namespace {

// Every colour at odd and even columns, and a pixel at each corner.
Page many_colours() {
    Page page = page_with({{0, 0, 9}, {319, 0, 12}, {0, 199, 14}, {319, 199, 15}});
    // Colours 0 to 15 fill columns 101 to 116 of row 77 without a gap, so neighbours share bytes
    // once packed at four bits a pixel.
    for (int colour = 0; colour < 16; ++colour) {
        page[static_cast<std::size_t>(77 * SCREEN_WIDTH + 101 + colour)] =
            static_cast<std::uint8_t>(colour);
        // Here the colours run down from 15 at column 150 to 0 at column 180, one column skipped
        // between them, so they all land on even columns.
        page[static_cast<std::size_t>(120 * SCREEN_WIDTH + 150 + 2 * colour)] =
            static_cast<std::uint8_t>(15 - colour);
    }
    return page;
}

TEST(ScreenshotFile, IsTheFourByThreePictureOfThePageInItsSixteenColours) {
    const Page page = many_colours();
    const ApngFile file = read_apng(screenshot_file(page));
    // An error from the reader ends the test here, before fields of a file it could not read are
    // compared.
    ASSERT_EQ(file.error, "");
    EXPECT_FALSE(file.animated);
    // 320 columns times 5 is 1600 and 200 rows times 6 is 1200, which turns the 8:5 page into a
    // 4:3 picture.
    EXPECT_EQ(file.width, 1600);
    EXPECT_EQ(file.height, 1200);
    EXPECT_EQ(file.bit_depth, 4);
    EXPECT_EQ(file.colour_type, 3) << "a palette";
    // The size has to match before the loop, which indexes both palettes up to EGA_RGB's length.
    ASSERT_EQ(file.palette.size(), EGA_RGB.size());
    for (std::size_t i = 0; i < EGA_RGB.size(); ++i) EXPECT_EQ(file.palette[i], EGA_RGB[i]) << i;
    // Each page pixel 5 x 6 pixels of its colour.
    EXPECT_EQ(where_picture_differs(file.still_picture, page, recorder::FOUR_BY_THREE), "");
}

class SavedScreenshotIn : public testing::Test {
  protected:
    // The lambda runs as each fixture is built, giving 2 January 2027, 05:30:12. A fixed moment
    // lets the tests spell out the expected file names.
    std::tm moment_ = [] {
        std::tm at{};
        at.tm_year = 2027 - 1900;
        at.tm_mon = 0;
        at.tm_mday = 2;
        at.tm_hour = 5;
        at.tm_min = 30;
        at.tm_sec = 12;
        return at;
    }();
    // googletest builds a new fixture for each test, so files saved by one test cannot change the
    // numbering or the emptiness check in another.
    ScratchFolder folder_;
};

TEST_F(SavedScreenshotIn, IsANewFileNamedByTheMomentThatHoldsThePage) {
    const Page first = many_colours();
    const Page second = page_with({{160, 100, 9}});
    const SavedScreenshot saved = save_screenshot(first, moment_, folder_.path());
    // Same moment, same folder, different page: the second save must take the next free name and
    // leave the first file alone.
    const SavedScreenshot again = save_screenshot(second, moment_, folder_.path());
    EXPECT_EQ(saved.failure, "");
    EXPECT_EQ(saved.folder, folder_.path());
    EXPECT_EQ(saved.file, folder_.path() / "spindles-2027-01-02-05-30-12.png");
    EXPECT_EQ(again.file, folder_.path() / "spindles-2027-01-02-05-30-12-2.png");
    // Both files are read only after both saves, so a second save that overwrote the first would
    // show up as a wrong picture here.
    const ApngFile first_read = read_apng_file(saved.file.string());
    const ApngFile second_read = read_apng_file(again.file.string());
    ASSERT_EQ(first_read.error, "");
    ASSERT_EQ(second_read.error, "");
    EXPECT_EQ(where_picture_differs(first_read.still_picture, first, recorder::FOUR_BY_THREE), "");
    EXPECT_EQ(where_picture_differs(second_read.still_picture, second, recorder::FOUR_BY_THREE),
              "");
}

// On failure the file path stays empty, while the folder asked for is still reported, because the
// title names it. The reason is the system's own error text.
TEST_F(SavedScreenshotIn, AFolderThatIsNotThereSaysWhy) {
    const SavedScreenshot saved = save_screenshot(Page{}, moment_, folder_.path() / "missing");
    EXPECT_TRUE(saved.file.empty());
    EXPECT_EQ(saved.folder, folder_.path() / "missing");
    EXPECT_EQ(saved.failure, "No such file or directory");
    // The parent is still empty, so the failed save neither created the missing folder nor left a
    // file beside it.
    EXPECT_TRUE(std::filesystem::is_empty(folder_.path()));
}

struct TitleCase {
    std::string name;
    SavedScreenshot saved;
    std::string home;
    std::string title;
};

// googletest finds this overload by argument type and prints the case's name in its messages.
void PrintTo(const TitleCase& c, std::ostream* out) {
    *out << c.name;
}

class TitleAfterAScreenshot : public testing::TestWithParam<TitleCase> {};

TEST_P(TitleAfterAScreenshot, SaysWhereOrWhyNot) {
    EXPECT_EQ(title_after(GetParam().saved, GetParam().home), GetParam().title);
}

// Only splits the path and touches no disk, so the cases can use folders that do not exist. The
// empty failure marks a success.
SavedScreenshot saved_as(const char* file) {
    const std::filesystem::path path(file);
    return {.folder = path.parent_path(), .file = path, .failure = {}};
}

// Has the same shape as a failed save_screenshot result: folder and reason set, file empty.
SavedScreenshot failed_in(const char* folder, const char* why) {
    return {.folder = folder, .file = {}, .failure = why};
}

// A home folder is shortened to ~ only as whole path components, with or without its trailing
// slash. A sibling folder whose name merely begins with the home's name keeps its full path, and
// so does everything when home is the root. Home itself becomes a bare ~.
INSTANTIATE_TEST_SUITE_P(
    Titles, TitleAfterAScreenshot,
    testing::Values(TitleCase{"SavedUnderHome", saved_as("/home/ann/Pictures/spindles-1.png"),
                              "/home/ann", "Spindles \u2014 saved ~/Pictures/spindles-1.png"},
                    TitleCase{"HomeWithItsSlash", saved_as("/home/ann/spindles-1.png"),
                              "/home/ann/", "Spindles \u2014 saved ~/spindles-1.png"},
                    TitleCase{"SavedElsewhere", saved_as("/srv/pictures/spindles-1.png"),
                              "/home/ann", "Spindles \u2014 saved /srv/pictures/spindles-1.png"},
                    TitleCase{"BesideAHomeOfTheSameStart", saved_as("/home/anne/spindles-1.png"),
                              "/home/ann", "Spindles \u2014 saved /home/anne/spindles-1.png"},
                    TitleCase{"HomeTheRoot", saved_as("/tmp/spindles-1.png"), "/",
                              "Spindles \u2014 saved /tmp/spindles-1.png"},
                    TitleCase{"NotSavedUnderHome",
                              failed_in("/home/ann/Pictures", "Permission denied"), "/home/ann",
                              "Spindles \u2014 cannot save in ~/Pictures: Permission denied"},
                    TitleCase{"NotSavedInHome", failed_in("/home/ann", "No space left on device"),
                              "/home/ann",
                              "Spindles \u2014 cannot save in ~: No space left on device"}),
    CaseName{});

}  // namespace
}  // namespace window
