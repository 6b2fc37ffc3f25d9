#include "platform/core/display_device.h"
#include "platform/window/open_window.h"
