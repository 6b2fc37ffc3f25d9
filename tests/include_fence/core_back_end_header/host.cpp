#include "platform/core/host.h"

#include "platform/window/open_window.h"
