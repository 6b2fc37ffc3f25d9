/*
 * Chooses the window, opens a device on it and hands that device to a presenter with the clock.
 * The first step to fail ends the chain, and its reason goes back to the caller.
 */
#include "platform/screensaver/open_hack.h"

#include <cstdlib>

#include "platform/core/presenter.h"
#include "platform/screensaver/hack_device_opening.h"
#include "platform/screensaver/hack_window.h"

namespace screensaver {

std::variant<std::unique_ptr<Screen>, std::string> open_hack(
    const std::optional<std::string>& window_id, Clock& clock) {
    auto window = hack_window(window_id, std::getenv("XSCREENSAVER_WINDOW"));
    // Only this reason needs the prefix; those of open_hack_device() carry it already.
    if (auto* why = std::get_if<std::string>(&window)) return "in the screensaver: " + *why;
    auto device = open_hack_device(std::get<HackWindow>(window));
    if (auto* why = std::get_if<std::string>(&device)) return std::move(*why);
    return present_on(std::move(std::get<std::unique_ptr<DisplayDevice>>(device)), clock);
}

}  // namespace screensaver
