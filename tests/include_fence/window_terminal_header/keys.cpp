#include "platform/terminal/key_mapping.h"
#include "platform/window/key_mapping.h"
