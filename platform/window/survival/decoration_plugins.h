#pragma once

namespace window {

// Whether libdecor, which draws a Wayland window's title bar where the
// compositor draws none, has a plugin to draw it with: a shared object in
// `plugin_dir_setting` (LIBDECOR_PLUGIN_DIR) when that is set, else in
// `built_in_dir`, the folder the library looks in by itself. Without one the
// library falls back to no title bar, and says so on standard error; told
// not to use the library, SDL asks the compositor for its title bar instead
// where it offers one, and says nothing.
bool decoration_plugin_found(const char* plugin_dir_setting, const char* built_in_dir);

}  // namespace window
