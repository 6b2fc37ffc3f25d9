#include "platform/window/survival/shader_cache.h"

#include <cstdlib>

namespace window {

void keep_shader_cache_off_disk() {
    // Not over the user's own value, even an empty one.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
}

}  // namespace window
