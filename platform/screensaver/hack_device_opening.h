#pragma once

// Apart from hack_device.h, whose Xlib names its own `Screen`: what the
// screen's side needs to open the device.

#include <memory>
#include <string>
#include <variant>

#include "platform/core/display_device.h"
#include "platform/screensaver/hack_window.h"

namespace screensaver {

// The device on the display DISPLAY names, drawing into `window`; else why
// not, as the place of the fatal path's line.
std::variant<std::unique_ptr<DisplayDevice>, std::string> open_hack_device(
    const HackWindow& window);

}  // namespace screensaver
