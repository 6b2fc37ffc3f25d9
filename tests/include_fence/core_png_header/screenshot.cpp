#include "platform/core/host.h"
#include "platform/png/png_file.h"
