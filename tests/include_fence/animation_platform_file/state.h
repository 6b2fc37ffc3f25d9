#include "platform/core/paged_display.h"
#include "platform/core/platform.h"
