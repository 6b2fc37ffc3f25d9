/*
 * Searches one folder, not its subfolders, for a regular file ending in .so; a folder that cannot
 * be opened counts as having none.
 */
#include "platform/window/survival/decoration_plugins.h"

#include <filesystem>
#include <system_error>

namespace window {

bool decoration_plugin_found(const char* plugin_dir_setting, const char* built_in_dir) {
    // A setting that is set but empty still replaces the built-in folder.
    const char* dir = plugin_dir_setting != nullptr ? plugin_dir_setting : built_in_dir;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(dir, error), end; !error && entry != end;
         entry.increment(error)) {
        if (entry->path().extension() == ".so" && entry->is_regular_file(error)) return true;
    }
    return false;
}

}  // namespace window
