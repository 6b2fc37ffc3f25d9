/*
 * Builds the ordered list of video drivers from the user's list or from the displays present,
 * drops wayland if its check fails, and joins such a list with commas again.
 */
#include "platform/window/survival/video_drivers.h"

#include <strings.h>

#include <algorithm>
#include <string_view>

namespace window {

namespace {

std::vector<std::string> split_at_commas(std::string_view list) {
    std::vector<std::string> names;
    while (!list.empty()) {
        const auto comma = list.find(',');
        // Without a comma, substr takes the whole rest. Empty names are dropped, so "x11,,wayland"
        // gives two entries; spaces are kept.
        const auto name = list.substr(0, comma);
        if (!name.empty()) names.emplace_back(name);
        // Needed before the next line: npos + 1 wraps to 0, which would remove nothing and loop
        // for ever.
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return names;
}

}  // namespace

std::vector<std::string> video_drivers_to_try(const char* user_choice, bool x_display,
                                              bool wayland_display,
                                              const std::function<bool()>& wayland_usable) {
    std::vector<std::string> drivers;
    if (user_choice != nullptr && *user_choice != '\0') {
        drivers = split_at_commas(user_choice);
    } else {
        if (x_display) drivers.emplace_back("x11");
        if (wayland_display) drivers.emplace_back("wayland");
        drivers.emplace_back("kmsdrm");
    }
    // SDL matches the names whatever their case.
    const auto is_wayland = [](const std::string& name) {
        return strcasecmp(name.c_str(), "wayland") == 0;
    };
    // The check runs at most once, however often wayland is listed. A user's list of wayland alone
    // can come back empty.
    if (std::any_of(drivers.begin(), drivers.end(), is_wayland) && !wayland_usable()) {
        std::erase_if(drivers, is_wayland);
    }
    return drivers;
}

std::string joined(const std::vector<std::string>& drivers) {
    std::string list;
    for (const auto& driver : drivers) {
        if (!list.empty()) list += ',';
        list += driver;
    }
    return list;
}

}  // namespace window
