#pragma once

#include <string>

namespace browser {

// What the user holds to control the page: the line naming the controls and
// the end line name these.
enum class Controls {
    keys,
    // A touch screen, without a keyboard to speak of.
    touches,
    // A gamepad, once it has been pressed on this page.
    pad,
};

// The line the tab shows where a desktop process would exit: that the
// program has ended (with its exit status when that is not 0), and how to
// run it again with what the user holds.
std::string end_line(int status, Controls controls);

}  // namespace browser
