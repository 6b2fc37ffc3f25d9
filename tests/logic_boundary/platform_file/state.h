#include "platform/platform.h"
#include "platform/paged_display.h"
