#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/core/clock.h"
#include "platform/core/screen.h"

namespace screensaver {

// The screen of an XScreenSaver hack, paced on `clock`: into the window
// `window_id` names (--window-id's value) when it is given, else into the
// daemon's window that XSCREENSAVER_WINDOW names, else into the root
// window. Or why not, as the place of the fatal path's line.
std::variant<std::unique_ptr<Screen>, std::string> open_hack(
    const std::optional<std::string>& window_id, Clock& clock);

}  // namespace screensaver
