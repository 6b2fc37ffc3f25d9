/*
 * Builds a PNG file name from a broken-down time and a copy number, reading neither clock nor
 * disk.
 */
#include "platform/window/picture_name.h"

#include <cstdio>

namespace window {

std::string picture_name(const std::tm& moment, int copy) {
    constexpr int FIRST_YEAR = 1900;
    char stamp[64];
    // tm_year counts from 1900 and tm_mon from 0: 127 and 0 print as 2027-01.
    std::snprintf(stamp, sizeof stamp, "spindles-%04d-%02d-%02d-%02d-%02d-%02d",
                  moment.tm_year + FIRST_YEAR, moment.tm_mon + 1, moment.tm_mday, moment.tm_hour,
                  moment.tm_min, moment.tm_sec);
    std::string name = stamp;
    if (copy > 0) name += "-" + std::to_string(copy + 1);
    return name + ".png";
}

}  // namespace window
