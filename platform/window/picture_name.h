#pragma once

#include <ctime>
#include <string>

namespace window {

// The name of a picture saved at `moment` (local time, to the second), as
// "spindles-2027-01-02-05-30-12.png": in the order of the moments when
// sorted. `copy` 1, 2, ... names the second, third, ... saved in that
// second: "spindles-2027-01-02-05-30-12-2.png".
std::string picture_name(const std::tm& moment, int copy);

}  // namespace window
