/*
 * Checks picture_name by comparing whole file names, with moment() building each calendar time by
 * hand from ordinary numbers.
 */
#include "platform/window/picture_name.h"

#include <gtest/gtest.h>

#include <string>

namespace window {
namespace {

// std::tm counts years from 1900 and months from 0, so 2027 and 1 are stored as 127 and 0. Fields
// not set here, such as the weekday, stay zero.
std::tm moment(int year, int month, int day, int hour, int minute, int second) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    return local;
}

TEST(PictureName, IsTheMomentToTheSecondWithEveryFieldAtItsWidth) {
    const struct {
        std::tm moment;
        const char* name;
    } rows[] = {
        {moment(2027, 1, 2, 5, 30, 12), "spindles-2027-01-02-05-30-12.png"},
        {moment(2026, 12, 31, 23, 59, 59), "spindles-2026-12-31-23-59-59.png"},
        {moment(2030, 10, 10, 0, 0, 0), "spindles-2030-10-10-00-00-00.png"},
        // A leap second is the minute's 61st.
        {moment(2016, 12, 31, 23, 59, 60), "spindles-2016-12-31-23-59-60.png"},
    };
    for (const auto& row : rows) EXPECT_EQ(picture_name(row.moment, 0), row.name);
}

// The second argument counts the names already taken: 0 adds nothing, 1 gives -2 and 10 gives -11,
// without padding.
TEST(PictureName, CopiesInTheSameSecondAreNumberedFromTwo) {
    const std::tm at = moment(2027, 1, 2, 5, 30, 12);
    EXPECT_EQ(picture_name(at, 1), "spindles-2027-01-02-05-30-12-2.png");
    EXPECT_EQ(picture_name(at, 2), "spindles-2027-01-02-05-30-12-3.png");
    EXPECT_EQ(picture_name(at, 10), "spindles-2027-01-02-05-30-12-11.png");
}

}  // namespace
}  // namespace window
