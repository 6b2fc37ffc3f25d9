#pragma once

namespace window {

// Mesa keeps the shaders it compiles in a cache on disk, under the user's
// cache folder, mapped into the process. The window gains nothing from it
// (it shows six finished pages), must write no file, and a full disk under
// that cache crashes OpenGL's renderer: the cache is turned off for this
// process and its children, unless the user set MESA_SHADER_CACHE_DISABLE
// either way. Call before OpenGL is loaded, here or in a child.
void keep_shader_cache_off_disk();

}  // namespace window
